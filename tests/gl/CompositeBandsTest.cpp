#include "GlHarness.h"
#include "ImageDifference.h"
#include "PassKit.h"
#include "TestScenes.h"

#include "gl/FramePasses.h"
#include "gl/HeldPicture.h"
#include "gl/PictureSnapshot.h"
#include "gl/ProgramSet.h"
#include "gl/Quad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace juce::gl;
using namespace lumeth::gl;

// The bands split the rows without a gap or an overlap, in order from the
// bottom, none more than a row taller than another.
TEST (CompositeBands, SplitTheRowsWholeAndEvenly)
{
    struct Case { int height, bands; };
    for (const Case c : { Case { 666, 11 }, Case { 1024, 24 }, Case { 203, 7 }, Case { 5, 5 }, Case { 7, 1 } })
    {
        int next = 0, shortest = c.height, tallest = 0;
        for (int b = 0; b < c.bands; ++b)
        {
            const Rows r = bandRows (c.height, b, c.bands);
            EXPECT_EQ (r.first, next) << c.height << " rows, band " << b << " of " << c.bands;
            next = r.first + r.count;
            shortest = std::min (shortest, r.count);
            tallest = std::max (tallest, r.count);
        }
        EXPECT_EQ (next, c.height) << c.height << " rows in " << c.bands;
        EXPECT_LE (tallest - shortest, 1) << c.height << " rows in " << c.bands;
        EXPECT_GE (shortest, 1);
    }
}

// About 8192 pixels a band, worked by hand: 988 x 666 = 658008 pixels is
// 80.3 bands' worth, so 81; 1520 x 1024 = 1556480 is 190 exactly; 128 x 64
// is one band and a column more two; never more bands than rows, and at
// least one.
TEST (CompositeBands, CountFollowsThePictureSize)
{
    struct Case { PixelSize picture; int bands; };
    for (const Case c : { Case { { 988, 666 }, 81 }, Case { { 1520, 1024 }, 190 }, Case { { 128, 64 }, 1 },
                          Case { { 129, 64 }, 2 }, Case { { 20, 10 }, 1 }, Case { { 100000, 2 }, 2 } })
        EXPECT_EQ (bandsOf (c.picture, compositeBandPixels), c.bands) << c.picture.width << " x " << c.picture.height;
}

// A picture's parts in drawing order, by hand. At scale 2 the picture is
// 1520 x 1024 and its scene 1081 x 479 = 517799 pixels: 15.8 bands of 32768,
// so 16; the bloom's eleven passes in runs of 3, 4 and 4; then 190 composite
// bands. At scale 0.75 (570 x 384, scene 405 x 180 = 72900 pixels) the scene
// takes three bands and the composite 218880 / 8192 = 26.7, so 27.
TEST (PictureParts, ComeInDrawingOrder)
{
    using Kind = PicturePart::Kind;
    struct Expect { int part; Kind kind; int index, of; };
    struct Case { PixelSize picture, scene; int count; std::vector<Expect> parts; };
    const Case cases[] {
        { { 1520, 1024 }, { 1081, 479 }, 209,
          { { 0, Kind::scene, 0, 16 }, { 15, Kind::scene, 15, 16 }, { 16, Kind::bloom, 0, 3 },
            { 18, Kind::bloom, 2, 3 }, { 19, Kind::composite, 0, 190 }, { 208, Kind::composite, 189, 190 } } },
        { { 570, 384 }, { 405, 180 }, 33,
          { { 0, Kind::scene, 0, 3 }, { 2, Kind::scene, 2, 3 }, { 3, Kind::bloom, 0, 3 }, { 6, Kind::composite, 0, 27 },
            { 32, Kind::composite, 26, 27 } } },
    };
    for (const Case& c : cases)
    {
        const PictureParts parts (c.picture, c.scene);
        EXPECT_EQ (parts.count(), c.count) << c.picture.width;
        for (const Expect& e : c.parts)
        {
            const PicturePart p = parts[e.part];
            EXPECT_EQ ((int) p.kind, (int) e.kind) << c.picture.width << ", part " << e.part;
            EXPECT_EQ (p.index, e.index) << c.picture.width << ", part " << e.part;
            EXPECT_EQ (p.of, e.of) << c.picture.width << ", part " << e.part;
        }
    }

    // Every bloom pass once, in order.
    const int expectedRuns[][2] { { 0, 3 }, { 3, 4 }, { 7, 4 } };
    for (int r = 0; r < bloomRuns; ++r)
    {
        EXPECT_EQ (bloomRun (r).first, expectedRuns[r][0]) << "run " << r;
        EXPECT_EQ (bloomRun (r).count, expectedRuns[r][1]) << "run " << r;
    }
}

namespace
{
struct Drawn
{
    juce::Image whole, banded;
};

} // namespace

// A composite drawn band by band is the composite drawn in one pass, at the
// same inputs: the window's look with glass and key marks, faded in and
// not, in a few bands and in one-row bands. Each target starts a colour the
// picture never has, so a row a band misses shows.
TEST (CompositeBands, DrawTheSamePictureAsOnePass)
{
    struct Case { int bands; float fade; bool keyOn; };
    const Case cases[] { { 7, 1.0f, false }, { 7, 0.4f, true }, { 203, 1.0f, true } };
    const PixelSize picture { 300, 203 };

    std::vector<Drawn> drawn (std::size (cases));
    const bool ran = GlHarness::runOnce ([&] (juce::OpenGLContext& context)
    {
        PassKit kit (context);
        ASSERT_TRUE (kit.programs.ready()) << kit.errors;
        auto& [programs, quad, uniforms, targets, errors] = kit;
        DisplayAnalysis analysis;

        for (size_t i = 0; i < std::size (cases); ++i)
        {
            const Case c = cases[i];
            const lumeth::SceneFrame frame = c.keyOn ? testscenes::keyOn (1) : testscenes::keyOff (2);
            FrameValues values;
            values.picture = picture;
            values.T = 3.7f;
            values.heat = 0.8f;
            values.density = 0.6f;
            values.tone = toneLook (c.keyOn ? 1.0f : 2.0f);
            values.visibleRays = 8.0f + 44.0f * values.density;
            values.level = 0.5f;
            const float m = pixelsPerUnit (picture.width, frame.designWidth);
            juce::String error;
            ASSERT_TRUE (targets.ensure (sceneTargetSize (picture.width, frame.designWidth), error)) << error;

            glDisable (GL_BLEND);
            glDisable (GL_DEPTH_TEST);
            glDisable (GL_SCISSOR_TEST);
            quad.bind();
            drawScene (programs.sceneId(), uniforms, values, analysis, targets.scene (1), targets.scene (0));
            drawBloom (programs.downId(), programs.upId(), uniforms, targets, targets.scene (1));
            GlassUniforms glass;
            packGlass (frame, m, picture.width, glass);

            HeldPicture whole, banded;
            for (HeldPicture* held : { &whole, &banded })
            {
                glBindFramebuffer (GL_FRAMEBUFFER, held->target (picture));
                glViewport (0, 0, picture.width, picture.height);
                glClearColor (1.0f, 0.0f, 1.0f, 1.0f);
                glClear (GL_COLOR_BUFFER_BIT);
            }
            const auto inputsInto = [&] (GLuint output, Rows rows) {
                return CompositeInputs { frame, glass, casePixels (frame, m), targets.scene (1), output, c.fade, rows };
            };
            drawComposite (programs.compositeId(), uniforms, values, targets, inputsInto (whole.target (picture), {}));
            for (int b = 0; b < c.bands; ++b)
                drawComposite (programs.compositeId(), uniforms, values, targets,
                               inputsInto (banded.target (picture), bandRows (picture.height, b, c.bands)));
            drawn[i].whole = readPicture (whole.target (picture), picture);
            drawn[i].banded = readPicture (banded.target (picture), picture);
            whole.release();
            banded.release();
        }
    });
    ASSERT_TRUE (ran);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& d = drawn[i];
        ASSERT_TRUE (d.whole.isValid() && d.banded.isValid());
        const ImageDifference diff = largestChannelDifference (d.whole, d.banded);
        EXPECT_LE (diff.largest, 1)
            << cases[i].bands << " bands, fade " << cases[i].fade << ": first at image pixel " << diff.x << ", " << diff.y;
        // The picture has rays and glass, not one flat colour.
        EXPECT_NE (d.whole.getPixelAt (picture.width / 2, picture.height / 3),
                   d.whole.getPixelAt (picture.width / 5, picture.height - 2));
    }
}
