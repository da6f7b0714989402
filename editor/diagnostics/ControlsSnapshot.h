#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth
{

// controlsSnapshotTick's answer when the controls snapshot is never written.
inline constexpr int neverSnapshotTick = -1;

// The counted housekeeping tick at which the controls are written:
// roundToInt (15 x seconds) + 10; neverSnapshotTick for a negative, NaN,
// infinite or too large number of seconds.
int controlsSnapshotTick (float snapAtSeconds);

// The controls snapshot beside the picture snapshot: the file name cut before
// its extension, its last "." after the first character (kept whole when it
// has none), followed by "-ui.png". A relative path is taken from the working
// directory. An empty path, or one ending in a separator, gives File().
juce::File controlsSnapshotFile (const juce::String& snapPath);

// Writes the image as a PNG to a temporary file beside the target and renames
// it over the target, so the target is replaced whole or not at all. Only a
// regular file is replaced: a folder, a FIFO or a device at the target is left
// alone (and nothing is written); a symbolic link there is replaced, not
// followed. Temporaries an interrupted earlier write left are removed first.
// Returns whether the file was written.
bool writePngReplacing (const juce::Image& image, const juce::File& target);

} // namespace lumeth
