#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace lumeth
{

// Reads an integer the way a person writes one at the start of a text:
// leading white space, an optional '+' or '-', then the leading digits.
// Text without leading digits reads as 0; huge values saturate.
int leadingInt (const juce::String& text);

// The framework's number reader gathers an exponent's digits in an int, which
// overflows past nine of them (past its leading zeros). No number a person or
// a program writes needs more than three.
inline constexpr int maxExponentDigits = 4;

// Whether the text holds a number (a digit or '.', then 'e' or 'E', an
// optional sign and digits) whose exponent has more than maxExponentDigits
// digits after its leading zeros.
bool hasLongExponent (const char* text, std::size_t size);

// The decimal number the text begins with, as the framework reads it
// (0 when there is none), an exponent over maxExponentDigits digits first
// taken as 9999: as large or as small as that exponent makes it.
double leadingDouble (const juce::String& text);

} // namespace lumeth
