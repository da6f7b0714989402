/*
 * Reads each diagnostic setting from the environment on first use and keeps it in a function-local
 * static, whose initialisation is thread-safe; later changes to the environment go unnoticed.
 */
#include "Diagnostics.h"

#include "EnvReader.h"
#include "LogFile.h"

namespace lumeth
{

bool isDemoMode()
{
    static const bool demo = demoFlag (readEnv ("LUMETH_DEMO"));
    return demo;
}

const juce::String& snapPath()
{
    static const juce::String path = readEnv ("LUMETH_SNAP");
    return path;
}

float snapAtSeconds()
{
    static const float seconds = parseSnapAt (readEnv ("LUMETH_SNAP_AT"));
    return seconds;
}

void logLine (const juce::String& text)
{
    // Outside demo mode, no line is formatted or written.
    if (! isDemoMode())
        return;

    const auto counter = juce::Time::getMillisecondCounter();
    appendLogLine (logFile(), formatLogLine (text, juce::Time::getCurrentTime(), counter));
}

} // namespace lumeth
