#include "FeedRequest.h"

#include "CappedRead.h"
#include "UpdateSettings.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace lumeth::upd
{

namespace
{
    // The framework's web stream. connect() returns once the first body bytes
    // are in or the transfer ended; a transfer that failed shows as an error
    // only, and so does one cancelled.
    class WebFeedStream : public FeedStream
    {
    public:
        WebFeedStream (const juce::URL& url, int stallTimeoutMs) : stream (url, false)
        {
            stream.withConnectionTimeout (stallTimeoutMs).withNumRedirectsToFollow (0);
        }

        bool open() override { return stream.connect (nullptr); }
        int statusCode() override { return stream.getStatusCode(); }
        bool failed() override { return stream.isError(); }
        juce::InputStream& body() override { return stream; }
        void cancel() override { stream.cancel(); }

    private:
        juce::WebInputStream stream;
    };

    juce::String readBody (FeedStream& stream)
    {
        if (! stream.open() || stream.failed() || stream.statusCode() != 200)
            return {};
        const auto body = readCapped (stream.body(), maxAnswerBytes);
        if (! body || stream.failed())
            return {};
        return *body;
    }
}

juce::String FeedRequest::fetch (const juce::URL& url, int stallTimeoutMs, int deadlineMs)
{
    WebFeedStream stream (url, stallTimeoutMs);
    return fetch (stream, deadlineMs);
}

juce::String FeedRequest::fetch (FeedStream& stream, int deadlineMs)
{
    {
        std::lock_guard<std::mutex> hold (lock);
        if (cancelled)
            return {};
        active = &stream;
        overdue = false;
    }

    // The stall limit only ends a transfer that slows below 100 bytes a
    // second; the deadline ends any other that takes too long. Without a
    // thread to spare, the stall limit is all there is.
    std::thread watcher;
    try
    {
        watcher = std::thread ([this, deadlineMs] { watchDeadline (deadlineMs); });
    }
    catch (const std::system_error&) {}

    const auto body = readBody (stream);

    {
        std::lock_guard<std::mutex> hold (lock);
        active = nullptr;
    }
    ended.notify_all();
    if (watcher.joinable())
        watcher.join();

    // What a cancelled stream read counts for nothing, even where the stream
    // ends as if its body were complete.
    std::lock_guard<std::mutex> hold (lock);
    return cancelled || overdue ? juce::String() : body;
}

void FeedRequest::watchDeadline (int deadlineMs)
{
    std::unique_lock<std::mutex> hold (lock);
    if (! ended.wait_for (hold, std::chrono::milliseconds (deadlineMs), [this] { return active == nullptr; }))
    {
        overdue = true;
        active->cancel();
    }
}

void FeedRequest::cancel()
{
    std::lock_guard<std::mutex> hold (lock);
    cancelled = true;
    if (active != nullptr)
        active->cancel();
}

} // namespace lumeth::upd
