/*
 * Saves one picture per process as a PNG. The claim decides which frame is saved; the caller that
 * wins it then has the pixels read back, flipped, and written to the configured path.
 */
#include "PictureSnapshot.h"

#include "ControlsSnapshot.h"
#include "Diagnostics.h"

#include <atomic>

namespace lumeth::gl
{
using namespace juce::gl;

namespace
{
std::atomic<bool> snapshotTaken { false };
} // namespace

bool claimSnapshot (float pictureSeconds) noexcept
{
    if (snapshotTaken.load() || snapPath().isEmpty())
        return false;
    const float at = snapAtSeconds();
    // Written as a negated comparison so that a NaN time also refuses; a negative setting turns
    // the snapshot off.
    if (at < 0.0f || ! (pictureSeconds > at))
        return false;
    // The exchange settles a race between callers that both passed the load above: one alone sees
    // false come back. The claim is spent even if writing later fails.
    return ! snapshotTaken.exchange (true);
}

juce::Image readPicture (GLuint framebuffer, PixelSize picture)
{
    const int w = picture.width, h = picture.height;
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    // Rows are packed without padding, as the row offsets below assume.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    juce::HeapBlock<juce::uint8> rgba ((size_t) w * (size_t) h * 4, true);
    glReadPixels (0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.get());

    juce::Image image (juce::Image::ARGB, w, h, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        // GL returns the bottom row first, so image row 0 comes from buffer row h - 1.
        const juce::uint8* row = rgba + (size_t) (h - 1 - y) * (size_t) w * 4;
        for (int x = 0; x < w; ++x)
            pixels.setPixelColour (x, y, juce::Colour (row[x * 4], row[x * 4 + 1], row[x * 4 + 2], (juce::uint8) 255));
    }
    return image;
}

juce::File snapshotFile (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool writePngReplacing (const juce::File& target, const juce::Image& image)
{
    return lumeth::writePngReplacing (image, target);
}

void takeSnapshot (GLuint framebuffer, PixelSize picture)
{
    const auto file = snapshotFile (snapPath());
    if (writePngReplacing (file, readPicture (framebuffer, picture)))
        logLine ("snapped " + file.getFullPathName());
}

} // namespace lumeth::gl
