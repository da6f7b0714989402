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

} // namespace lumeth
