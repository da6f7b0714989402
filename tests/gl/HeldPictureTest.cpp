/*
 * Checks on a real context that a HeldPicture gives back what was drawn into its target, and that
 * a change of size makes it empty again. The GL work runs on the render thread inside runOnce();
 * its results travel in Findings and are judged on the test's thread afterwards.
 */
#include "GlHarness.h"

#include "gl/HeldPicture.h"
#include "gl/PictureSnapshot.h"

#include <gtest/gtest.h>

using namespace juce::gl;
using namespace lumeth::gl;

namespace
{
// A colour of its own for every pixel, by scissored clears (x from the left,
// y from the bottom, as GL counts).
juce::Colour patternAt (int x, int y) { return juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 11), (juce::uint8) (x * y + 3)); }

void fillWithPattern (GLuint framebuffer, PixelSize size)
{
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    // The scissor confines each clear to one pixel, so the pattern needs no shader or geometry.
    glEnable (GL_SCISSOR_TEST);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
        {
            const auto c = patternAt (x, y);
            glScissor (x, y, 1, 1);
            glClearColor (c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
        }
    // Left on, it would confine later drawing to the last single pixel.
    glDisable (GL_SCISSOR_TEST);
}

struct Findings
{
    // Each flag starts at the value the test rejects, so one that is never written fails.
    bool filledAtFirst = true, holdsAfterFill = false, holdsOtherSize = true, holdsAfterNewSize = true;
    juce::Image same, doubled;
    // At 37 x 23 red reaches 36 x 7 = 252 and green 22 x 11 = 242: neither wraps, so no two pixels
    // share a colour.
    PixelSize size { 37, 23 };
};
} // namespace

// The frames between new pictures show the held one: pixel for pixel at the
// window's size, each texel stretched whole at another size.
TEST (HeldPicture, ShowsItsPicturePixelForPixelAndStretchedWhole)
{
    Findings f;
    const bool ran = GlHarness::runOnce ([&] (juce::OpenGLContext& context)
    {
        const PixelSize size = f.size, twice { 2 * size.width, 2 * size.height };
        // `window` and `larger` serve only as offscreen framebuffers to show the held picture in.
        HeldPicture held, window, larger;
        const GLuint into = held.target (size);
        f.filledAtFirst = held.filled();
        fillWithPattern (into, size);
        held.markFilled();
        f.holdsAfterFill = held.holds (size);
        f.holdsOtherSize = held.holds (twice);

        held.showIn (context, window.target (size), size);
        f.same = readPicture (window.target (size), size);
        held.showIn (context, larger.target (twice), twice);
        f.doubled = readPicture (larger.target (twice), twice);

        (void) held.target (twice);
        f.holdsAfterNewSize = held.holds (twice);
        // Released here because deleting GL objects needs the context current.
        held.release();
        window.release();
        larger.release();
    });
    ASSERT_TRUE (ran);

    EXPECT_FALSE (f.filledAtFirst);
    EXPECT_TRUE (f.holdsAfterFill);
    EXPECT_FALSE (f.holdsOtherSize);
    EXPECT_FALSE (f.holdsAfterNewSize) << "a new size drops the picture";

    const int w = f.size.width, h = f.size.height;
    ASSERT_TRUE (f.same.isValid() && f.doubled.isValid());
    int wrong = 0, wrongDoubled = 0;
    for (int y = 0; y < h; ++y)          // image rows count from the top
        for (int x = 0; x < w; ++x)
            wrong += f.same.getPixelAt (x, h - 1 - y) != patternAt (x, y) ? 1 : 0;
    // Whole-number halves map each 2 x 2 block to one texel: x 4 and 5 both expect column 2. A
    // blended edge would count as wrong.
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            wrongDoubled += f.doubled.getPixelAt (x, 2 * h - 1 - y) != patternAt (x / 2, y / 2) ? 1 : 0;
    EXPECT_EQ (wrong, 0) << "of " << w * h;
    EXPECT_EQ (wrongDoubled, 0) << "of " << 4 * w * h;
}
