#pragma once

#include <juce_core/juce_core.h>

namespace lumeth
{

// Reads an integer the way a person writes one at the start of a text:
// leading white space, an optional '+' or '-', then the leading digits.
// Text without leading digits reads as 0; huge values saturate.
int leadingInt (const juce::String& text);

} // namespace lumeth
