#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>

namespace lumeth::upd
{

// One GET of the version feed that another thread can cancel. The request
// follows no redirect, accepts only status 200 and gives up past the size cap,
// when the connection stalls for the time-out, or when the whole request has
// taken longer than its deadline, however slowly or steadily the bytes come.
class FeedRequest
{
public:
    // The whole body, or nothing on any failure, past the deadline or after
    // cancel(). Blocks; call it from one thread at a time.
    juce::String fetch (const juce::URL& url, int stallTimeoutMs, int deadlineMs);

    // Ends a running fetch soon and makes every later one fail at once.
    void cancel();

private:
    // Cancels the running stream once deadlineMs have passed, unless the
    // fetch ends first.
    void watchDeadline (int deadlineMs);

    std::mutex lock;
    std::condition_variable ended;          // the running fetch is over
    juce::WebInputStream* active = nullptr; // guarded by lock
    bool cancelled = false;                 // guarded by lock
    bool overdue = false;                   // the running fetch passed its deadline; guarded by lock
};

} // namespace lumeth::upd
