#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace lumeth::upd
{

// The three texts of a version answer, from the feed or from the cache.
struct FeedAnswer
{
    juce::String version;
    juce::String url;
    juce::String notes;
};

// The members "version", "url" and "notes" of a JSON object, untrimmed: the
// version only when it is a string (anything else reads as empty), the other
// two as text (a missing member reads as empty, a number as its text form);
// nothing when the value is not an object.
std::optional<FeedAnswer> answerMembers (const juce::var& json);

// A feed body as an answer with its version trimmed; nothing unless the body
// is a JSON object that the parser can take safely (see parseBoundedJson).
std::optional<FeedAnswer> parseFeed (const juce::String& body);

} // namespace lumeth::upd
