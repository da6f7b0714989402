#include "ControlsSnapshot.h"

#include "FileReplacement.h"
#include "RegularFile.h"

#include <cstdio>

namespace lumeth
{

int controlsSnapshotTick (float snapAtSeconds)
{
    // Far beyond any session (over 4 years of housekeeping ticks), and well
    // inside int once 10 is added.
    constexpr float longest = 2.0e9f;

    const float scaled = 15.0f * snapAtSeconds;
    if (! (scaled >= 0.0f && scaled <= longest))
        return neverSnapshotTick;

    return juce::roundToInt (scaled) + 10;
}

juce::File controlsSnapshotFile (const juce::String& snapPath)
{
    if (snapPath.isEmpty())
        return {};

    // A path ending in a separator names a folder, not a picture.
    if (snapPath.endsWithChar ('/') || snapPath.endsWithChar (juce::File::getSeparatorChar()))
        return {};

    // The name's own extension: a leading "." begins a hidden name, not one.
    const auto picture = juce::File::getCurrentWorkingDirectory().getChildFile (snapPath);
    const auto name = picture.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    return picture.getSiblingFile ((dot > 0 ? name.substring (0, dot) : name) + "-ui.png");
}


bool writePngReplacing (const juce::Image& image, const juce::File& target)
{
    if (! image.isValid() || ! isReplaceable (target))
        return false;

    removeStaleTemporaries (target);

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk())
            return false;

        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return files::moveOver (temp.getFile(), target);
}

} // namespace lumeth
