#pragma once

#include <juce_core/juce_core.h>

namespace lumeth
{

// The text of an environment variable; unset and set-but-empty both give "".
juce::String readEnv (const char* name);

// Demo mode is on exactly when the text is "1".
bool demoFlag (const juce::String& text);

// Seconds until the snapshots: 4 for an absent (empty) text, else the decimal
// number the text begins with, 0 when it does not begin with one or reads as
// NaN. Infinities and huge values pass through; the caller treats them as never.
float parseSnapAt (const juce::String& text);

// The picture's context is attached this long after the window's first paint.
inline constexpr int glAttachBaseMs = 40;

// Milliseconds from the first paint to the attach: baseMs plus the extra
// delay text read as an integer the C way (leading spaces, a sign, digits up
// to the first other character; 0 when there are none). A negative extra
// counts as 0, the total is held to 1..INT_MAX.
int glAttachDelayMs (const juce::String& extraText, int baseMs = glAttachBaseMs);

} // namespace lumeth
