#pragma once

#include <juce_core/juce_core.h>

// The demo log of this test process, as text lines without their time stamps.
inline juce::StringArray logMessages()
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lumeth-gl.log");
    juce::StringArray lines, messages;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
        if (line.contains ("ms  "))
            messages.add (line.fromFirstOccurrenceOf ("ms  ", false, false));
    return messages;
}

inline juce::StringArray messagesStartingWith (const juce::String& prefix)
{
    juce::StringArray found;
    for (const auto& m : logMessages())
        if (m.startsWith (prefix))
            found.add (m);
    return found;
}
