#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace lumeth::upd
{

// What the update check found.
struct UpdateStatus
{
    bool done = false;      // a check has finished, whatever its outcome
    bool newer = false;     // version is newer than the running one
    juce::String version;
    juce::String url;
    juce::String notes;
};

// The update check shared by every open editor of the process.
class Updater
{
public:
    ~Updater();

    // The live instance, or a new one.
    static std::shared_ptr<Updater> shared();

    // Copy of the last result.
    UpdateStatus status() const;

    // Number of results published so far.
    int changeCount() const noexcept { return changes.load(); }

private:
    Updater() = default;

    mutable juce::CriticalSection lock;
    UpdateStatus published;
    std::atomic<int> changes { 0 };
};

} // namespace lumeth::upd
