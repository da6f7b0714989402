#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::upd
{

// What the update check found, handed out by value.
struct UpdateStatus
{
    bool done = false;      // a check has finished, whatever its outcome
    bool newer = false;     // version is non-empty and newer than the running one
    juce::String version;   // version text of the answer
    juce::String url;       // page address of the answer: anything, checked before use
    juce::String notes;     // release notes: stored and cached, never shown
};

} // namespace lumeth::upd
