#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <limits>
#include <string>

namespace lumeth::upd
{

// The text parsed as JSON, or a void value when the framework's parser could
// not take it safely: arrays and objects nested deeper than maxDepth (brackets
// inside strings, in either quote, do not count), a number with more than
// 18 digits in a row, or an exponent of more than maxExponentDigits digits
// (TextNumber.h). The parser recurses once per level, so a deep enough text,
// well under the size cap, would overflow the stack of the thread that parses
// it; it gathers a number's digits in a 64-bit integer that a long one
// overflows, and an exponent's in an int.
juce::var parseBoundedJson (const juce::String& text, int maxDepth);

// text as a standard JSON string literal in UTF-8, quotes included: '"', '\'
// and control characters escaped (\b \f \n \r \t or \u00XX), everything else
// as its own UTF-8 bytes. The content stops before the first character that
// would take it past maxContentBytes, so a long text is cut at a whole
// character.
std::string quoteJsonString (const juce::String& text,
                             std::size_t maxContentBytes = std::numeric_limits<std::size_t>::max());

} // namespace lumeth::upd
