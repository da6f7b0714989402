/*
 * Fetches environment text and turns it into a flag or a snapshot time, with NaN replaced so that
 * later comparisons behave predictably.
 */
#include "EnvReader.h"

#include <cmath>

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

    const auto value = (float) text.getDoubleValue();
    return std::isnan (value) ? 0.0f : value;
}

} // namespace lumeth
