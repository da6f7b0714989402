#include "FeedAnswer.h"

#include "JsonText.h"
#include "UpdateSettings.h"

namespace lumeth::upd
{

std::optional<FeedAnswer> answerMembers (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr)
        return std::nullopt;

    // A version given as a number would come back as the parser's rendering of
    // it (a long digit string overflows into another number), never as the
    // text that was released.
    const auto version = json.getProperty ("version", {});
    return FeedAnswer { version.isString() ? version.toString() : juce::String(),
                        json.getProperty ("url", {}).toString(),
                        json.getProperty ("notes", {}).toString() };
}

std::optional<FeedAnswer> parseFeed (const juce::String& body)
{
    auto answer = answerMembers (parseBoundedJson (body, maxJsonDepth));
    if (answer)
        answer->version = answer->version.trim();
    return answer;
}

} // namespace lumeth::upd
