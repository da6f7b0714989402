#pragma once

#include <juce_core/juce_core.h>

namespace lumeth
{

// Files the program writes whole are written to a temporary file beside them
// (the framework's "<name>_temp<hex><extension>", hidden or not) that is then
// renamed over them. These are the checks around that.

// Whether the target may be replaced that way: nothing is there, a regular
// file, or a symbolic link (the link itself is replaced, never followed). A
// folder, a FIFO, a device or a socket is not.
bool isReplaceable (const juce::File& target);

// Removes the temporary files an interrupted earlier write of the target left
// beside it: regular files (or links) named as its temporaries that nothing
// has written to for a minute, so that no write still under way is touched.
void removeStaleTemporaries (const juce::File& target);

} // namespace lumeth
