/*
 * Turns diagnostic environment texts into a flag, a snapshot time and an attach delay, with
 * fallbacks and limits for unusable input.
 */
#include "EnvReader.h"

#include "TextNumber.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumeth
{

juce::String readEnv (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

bool demoFlag (const juce::String& text)
{
    return text == "1";
}

float parseSnapAt (const juce::String& text)
{
    if (text.isEmpty())
        return 4.0f;

    const auto value = (float) leadingDouble (text);
    return std::isnan (value) ? 0.0f : value;
}

int glAttachDelayMs (const juce::String& extraText, int baseMs)
{
    // strtoll saturates where atoi would overflow.
    const long long extra = std::strtoll (extraText.toRawUTF8(), nullptr, 10);
    // Bounding the extra first keeps the 64-bit sum from overflowing; with a base of 40, "200"
    // gives 240 and "-5" gives 40.
    const long long total = (long long) baseMs + juce::jlimit (0LL, (long long) std::numeric_limits<int>::max(), extra);
    return (int) juce::jlimit (1LL, (long long) std::numeric_limits<int>::max(), total);
}

} // namespace lumeth
