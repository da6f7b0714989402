#pragma once

#include "FeedRequest.h"
#include "UpdateCache.h"
#include "UpdateSettings.h"
#include "UpdateStatus.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace lumeth::upd
{

// The update check shared by every open editor of the process: a background
// thread that waits, then answers from the 24-hour cache or fetches the
// version feed once, and publishes what it found.
class Updater : public juce::Thread
{
public:
    // Where the check looks and when; the defaults are the product's, and the
    // product never runs anything else.
    struct Config
    {
        juce::String feedUrl = versionFeedUrl;
        juce::File cache = cacheFile();
        int firstWaitMs = upd::firstWaitMs;
        int connectTimeoutMs = upd::connectTimeoutMs;
        int requestDeadlineMs = upd::requestDeadlineMs;
        std::function<juce::int64()> nowMs = juce::Time::currentTimeMillis; // ms since 1970 UTC
    };

    // Stops the thread: wakes its first wait, cancels a running request, then
    // waits for it to end. The thread is never killed.
    ~Updater() override;

    // The live instance, or a new one with the product's configuration.
    static std::shared_ptr<Updater> shared();

    // The same with another configuration for a new instance; a live instance
    // is returned as it is.
    static std::shared_ptr<Updater> shared (const Config& config);

    // Copy of the last result.
    UpdateStatus status() const;

    // Number of results published so far.
    int changeCount() const noexcept { return changes.load(); }

private:
    explicit Updater (Config config);

    void run() override;
    void publish (const juce::String& version, const juce::String& url, const juce::String& notes);
    void markDone();

    const Config config;
    FeedRequest request;

    mutable juce::CriticalSection lock;
    UpdateStatus published; // guarded by lock
    std::atomic<int> changes { 0 };
};

} // namespace lumeth::upd
