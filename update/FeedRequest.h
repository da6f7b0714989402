#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>

namespace lumeth::upd
{

// What a fetch reads the answer through: the framework's web stream, or a
// source of a test's own.
class FeedStream
{
public:
    virtual ~FeedStream() = default;

    // Sends the request and waits for the answer to begin; false on failure.
    virtual bool open() = 0;
    virtual int statusCode() = 0;
    // The transfer failed (at any point so far).
    virtual bool failed() = 0;
    // The answer's body, read on the fetching thread.
    virtual juce::InputStream& body() = 0;
    // From another thread: ends the transfer soon, however far it got.
    virtual void cancel() = 0;
};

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

    // The same through a stream of the caller's: nothing past the deadline or
    // after cancel(), whatever the stream made of its cancelled transfer.
    juce::String fetch (FeedStream& stream, int deadlineMs);

    // Ends a running fetch soon and makes every later one fail at once.
    void cancel();

private:
    // Cancels the running stream once deadlineMs have passed, unless the
    // fetch ends first.
    void watchDeadline (int deadlineMs);

    std::mutex lock;
    std::condition_variable ended;   // the running fetch is over
    FeedStream* active = nullptr;    // guarded by lock
    bool cancelled = false;          // guarded by lock
    bool overdue = false;            // the running fetch passed its deadline; guarded by lock
};

} // namespace lumeth::upd
