/*
 * Turns JSON into the three texts of an answer, from a raw body or from a value already parsed.
 */
#include "FeedAnswer.h"

namespace lumeth::upd
{

std::optional<FeedAnswer> answerMembers (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr)
        return std::nullopt;
    return FeedAnswer { json.getProperty ("version", {}).toString(),
                        json.getProperty ("url", {}).toString(),
                        json.getProperty ("notes", {}).toString() };
}

std::optional<FeedAnswer> parseFeed (const juce::String& body)
{
    // Text that fails to parse yields a void value, which answerMembers rejects like an array.
    auto answer = answerMembers (juce::JSON::parse (body));
    if (answer)
        answer->version = answer->version.trim();
    return answer;
}

} // namespace lumeth::upd
