#pragma once

#include <juce_core/juce_core.h>

namespace lumeth
{

// "lumeth-gl.log" in the temporary folder.
juce::File logFile();

// One log line: local time "H:MM:SS", " +", the millisecond counter modulo
// 100000, "ms  ", the text with every bare LF turned into CR LF, then CR LF.
juce::String formatLogLine (const juce::String& text, juce::Time localTime, juce::uint32 msCounter);

// Appends the line's UTF-8 bytes to the file in one write. Lines from any
// number of threads never interleave. On POSIX systems the file is opened
// without blocking and without following a symbolic link, written only when it
// is a regular file of this user's own with no other (hard) link (a FIFO, a
// device or another user's file there drops the line), and created readable by
// its owner only; a line only partly written (a full disk) is taken off again.
// Returns false when the line was dropped.
bool appendLogLine (const juce::File& file, const juce::String& line);

} // namespace lumeth
