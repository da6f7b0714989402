#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace lumeth::upd
{

// One GET of the version feed that another thread can cancel. The request
// follows no redirect, accepts only status 200 and gives up past the size cap
// or when the connection stalls for the time-out.
class FeedRequest
{
public:
    // The whole body, or nothing on any failure or after cancel(). Blocks; call
    // it from one thread at a time.
    juce::String fetch (const juce::URL& url, int timeoutMs);

    // Ends a running fetch soon and makes every later one fail at once.
    void cancel();

private:
    std::mutex lock;
    juce::WebInputStream* active = nullptr; // guarded by lock
    bool cancelled = false;                 // guarded by lock
};

} // namespace lumeth::upd
