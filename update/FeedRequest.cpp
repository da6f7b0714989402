#include "FeedRequest.h"

#include "CappedRead.h"
#include "UpdateSettings.h"

namespace lumeth::upd
{

namespace
{
    juce::String readBody (juce::WebInputStream& stream)
    {
        // connect() returns once the first body bytes are in or the transfer
        // ended; a transfer that failed shows as an error only.
        if (! stream.connect (nullptr) || stream.isError() || stream.getStatusCode() != 200)
            return {};
        const auto body = readCapped (stream, maxAnswerBytes);
        if (! body || stream.isError())
            return {};
        return *body;
    }
}

juce::String FeedRequest::fetch (const juce::URL& url, int timeoutMs)
{
    juce::WebInputStream stream (url, false);
    stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);

    {
        std::lock_guard<std::mutex> hold (lock);
        if (cancelled)
            return {};
        active = &stream;
    }

    const auto body = readBody (stream);

    std::lock_guard<std::mutex> hold (lock);
    active = nullptr;
    return cancelled ? juce::String() : body;
}

void FeedRequest::cancel()
{
    std::lock_guard<std::mutex> hold (lock);
    cancelled = true;
    if (active != nullptr)
        active->cancel();
}

} // namespace lumeth::upd
