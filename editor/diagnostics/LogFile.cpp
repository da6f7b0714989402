/*
 * Formats log lines and appends them to a file, one at a time under a process-wide mutex.
 */
#include "LogFile.h"

#include "RegularFile.h"

#include <mutex>

namespace lumeth
{

namespace
{
    std::mutex& logMutex()
    {
        // Built on first use, so logging also works during static initialisation.
        static std::mutex m;
        return m;
    }

    // Every LF not already preceded by CR becomes CR LF.
    juce::String withCrLf (const juce::String& text)
    {
        // Existing CR LF pairs are reduced to LF first; otherwise they would become CR CR LF.
        return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    }

}

juce::File logFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lumeth-gl.log");
}

juce::String formatLogLine (const juce::String& text, juce::Time localTime, juce::uint32 msCounter)
{
    // The counter is not padded: 1234567 shows as 34567 and 1200005 as 5.
    return juce::String (localTime.getHours()) + ":"
         + juce::String (localTime.getMinutes()).paddedLeft ('0', 2) + ":"
         + juce::String (localTime.getSeconds()).paddedLeft ('0', 2)
         + " +" + juce::String (msCounter % 100000u) + "ms  "
         + withCrLf (text) + "\r\n";
}

bool appendLogLine (const juce::File& file, const juce::String& line)
{
    const auto bytes = line.toStdString();
    const std::lock_guard<std::mutex> lock (logMutex());
    return files::appendToOwnFile (file, bytes.data(), bytes.size());
}

} // namespace lumeth
