/*
 * Checks the picture's arithmetic on plain numbers, without a window or GL context. The geometry
 * tests start from design units, with y down from the top of a 512-unit window, and expect pixels
 * with y up. The clock tests pass in the time themselves, so nothing waits. Expected values are
 * worked out by hand and have to be worked out anew when a layout size, margin or threshold
 * changes.
 */
#include "gl/PictureSizes.h"
#include "gl/GlassPacking.h"
#include "gl/PictureClock.h"
#include "gl/ToneLook.h"

#include <gtest/gtest.h>

using namespace lumeth::gl;

namespace
{
::testing::AssertionResult sizeIs (PixelSize s, int w, int h)
{
    if (s.width == w && s.height == h)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s.width << "x" << s.height << " instead of " << w << "x" << h;
}
} // namespace

// Scene size = 0.75 of the key-off case (720.48 x 319.2 units) at the
// picture's pixels per unit, rounded half to even, at least 4; each bloom
// level halves the one above, rounding down, never below 2.
TEST (RenderTargetSizes, SceneAndChainAsTabled)
{
    struct Case { int pictureWidth; int sw, sh; int chain[6][2]; };
    const Case cases[] {
        // scale 1.0: 540.36 x 239.4
        { 760, 540, 239, { { 270, 119 }, { 135, 59 }, { 67, 29 }, { 33, 14 }, { 16, 7 }, { 8, 3 } } },
        // scale 1.3: 702.468 x 311.22
        { 988, 702, 311, { { 351, 155 }, { 175, 77 }, { 87, 38 }, { 43, 19 }, { 21, 9 }, { 10, 4 } } },
        // scale 2.0: 1080.72 x 478.8
        { 1520, 1081, 479, { { 540, 239 }, { 270, 119 }, { 135, 59 }, { 67, 29 }, { 33, 14 }, { 16, 7 } } },
        // a tiny picture: 2.84 x 1.26 raised to 4 x 4, whose chain is 2 x 2 throughout
        { 4, 4, 4, { { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 }, { 2, 2 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pictureWidth);
        const auto scene = sceneTargetSize (c.pictureWidth, 760.0f);
        EXPECT_TRUE (sizeIs (scene, c.sw, c.sh));
        const auto chain = bloomLevelSizes (scene);
        // The table holds six sizes a row, so bloomLevels may be at most six here; a longer chain
        // needs more columns first.
        for (int k = 0; k < bloomLevels; ++k)
            EXPECT_TRUE (sizeIs (chain[(size_t) k], c.chain[k][0], c.chain[k][1])) << "level " << k;
    }
}

TEST (CasePixels, KeyOnCaseAtScaleOneTurnsToTheGlOrigin)
{
    // The test leans on the case a new SceneFrame starts with, so changing those defaults changes
    // the numbers below.
    lumeth::SceneFrame frame;   // key-on case 19.76, 56.24, 720.48, 282.72
    const auto c = casePixels (frame, pixelsPerUnit (760, frame.designWidth));
    EXPECT_FLOAT_EQ (c.x, 19.76f);
    EXPECT_NEAR (c.y, 173.04f, 1e-4);   // 512 - 56.24 - 282.72
    EXPECT_FLOAT_EQ (c.w, 720.48f);
    EXPECT_FLOAT_EQ (c.h, 282.72f);

    const auto big = casePixels (frame, pixelsPerUnit (1520, frame.designWidth));
    EXPECT_NEAR (big.y, 346.08f, 1e-3);
}

TEST (GlassPacking, NoPiecesMeansNoGlassAndFourEmptyBoxes)
{
    lumeth::SceneFrame frame;
    GlassUniforms g;
    // Stale values go in first, so the test shows that packing clears them rather than finding
    // them zero already.
    g.count = 5;
    g.GR[0] = 3.0f;
    packGlass (frame, 1.0f, 760, g);
    EXPECT_EQ (g.count, 0);
    EXPECT_EQ (g.GR[0], 0.0f);
    for (int layer = 0; layer < 4; ++layer)
    {
        // An empty box is inside out: its lower corner is at 1e9 and its upper at -1e9, so no
        // pixel can lie within it.
        EXPECT_EQ (g.LB[layer * 4 + 0], 1e9f);
        EXPECT_EQ (g.LB[layer * 4 + 1], 1e9f);
        EXPECT_EQ (g.LB[layer * 4 + 2], -1e9f);
        EXPECT_EQ (g.LB[layer * 4 + 3], -1e9f);
    }
}

TEST (GlassPacking, PiecesInPixelsWithYFlippedAndLayerBoxesGrown)
{
    lumeth::SceneFrame frame;
    auto& a = *frame.emit();   // layer 1 at scale 2
    a.centreX = 100; a.centreY = 400; a.halfWidth = 20; a.halfHeight = 10;
    a.cornerRadius = 5; a.bevelRadius = 6; a.refraction = 1; a.opacity = 0.5f;
    a.brightness = -0.2f; a.partner = 2; a.blendRadius = 3; a.neckX = 90; a.layer = 1; a.frost = 0.25f;
    a.blurMix = 0.75f; a.tintR = 0.1f; a.tintG = 0.2f; a.tintB = 0.3f; a.tintAmount = 0.4f;
    a.edgeGain = 0.5f; a.specularGain = 0.6f; a.chromaGain = 0.7f; a.fresnelGain = 0.8f;
    auto& b = *frame.emit();   // layer 1 too, no neck
    b.centreX = 300; b.centreY = 100; b.halfWidth = 5; b.halfHeight = 5; b.layer = 1; b.neckX = -4;

    GlassUniforms g;
    packGlass (frame, 2.0f, 1520, g);
    ASSERT_EQ (g.count, 2);
    // Lengths and places double, the rest passes through: centre y 400 becomes (512 - 400) x 2 =
    // 224, corner radius 5 becomes 10 and neck 90 becomes 180, while opacity, partner and the
    // gains stay as set. The third GX value is expected to be 0.
    const float GR[] { 200, 224, 40, 20 }, GP[] { 10, 12, 1, 0.5f }, GQ[] { -0.2f, 2, 6, 180 },
                GX[] { 1, 0.25f, 0, 0.75f }, GT[] { 0.1f, 0.2f, 0.3f, 0.4f }, GE[] { 0.5f, 0.6f, 0.7f, 0.8f };
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ (g.GR[k], GR[k]) << k;
        EXPECT_FLOAT_EQ (g.GP[k], GP[k]) << k;
        EXPECT_FLOAT_EQ (g.GQ[k], GQ[k]) << k;
        EXPECT_FLOAT_EQ (g.GX[k], GX[k]) << k;
        EXPECT_FLOAT_EQ (g.GT[k], GT[k]) << k;
        EXPECT_FLOAT_EQ (g.GE[k], GE[k]) << k;
    }
    // Each piece takes four floats per array, so index 4 + 3 is the second piece's neck.
    EXPECT_EQ (g.GQ[4 + 3], 0.0f) << "a neck at or below 0 is none";
    EXPECT_FLOAT_EQ (g.GR[4 + 1], 824.0f);   // (512 - 100) x 2

    // Layer 1 covers both, grown by 90 x 1520 / 1000 = 136.8 pixels.
    EXPECT_FLOAT_EQ (g.LB[4 + 0], 200 - 40 - 136.8f);
    EXPECT_FLOAT_EQ (g.LB[4 + 1], 224 - 20 - 136.8f);
    // Right and top come from the second piece: (300 + 5) x 2 = 610 and 824 + 5 x 2 = 834. Left
    // and bottom come from the first, and all four sides grow by the same margin, taken from the
    // picture's width.
    EXPECT_FLOAT_EQ (g.LB[4 + 2], 610 + 136.8f);
    EXPECT_FLOAT_EQ (g.LB[4 + 3], 834 + 136.8f);
    EXPECT_EQ (g.LB[0], 1e9f) << "layer 0 has no piece";
    EXPECT_EQ (g.LB[12], 1e9f) << "layer 3 has no piece";
}

TEST (ToneLook, CodesDecaysAndBloomsByTone)
{
    struct Case { float tone; int code; float decay, bloom; };
    // A look starts exactly at its whole number: 0.99 still gives code 0, 1.0 already gives 2.
    // Tones below 0 or above 2 keep the end looks, and no row expects code 1.
    const Case cases[] {
        { 0.0f, 0, 0.80f, 0.95f }, { 0.99f, 0, 0.80f, 0.95f }, { 1.0f, 2, 0.45f, 0.80f },
        { 1.9f, 2, 0.45f, 0.80f }, { 2.0f, 3, 0.66f, 0.85f }, { 7.0f, 3, 0.66f, 0.85f },
        { -3.0f, 0, 0.80f, 0.95f },
    };
    for (const auto& c : cases)
    {
        const auto look = toneLook (c.tone);
        EXPECT_EQ (look.code, c.code) << c.tone;
        EXPECT_FLOAT_EQ (look.decay, c.decay) << c.tone;
        EXPECT_FLOAT_EQ (look.bloom, c.bloom) << c.tone;
    }
}

TEST (PictureClock, StepsAreHeldAndTimeCountsFromTheStart)
{
    PictureClock clock;
    clock.restart (100.0);
    auto s = clock.advance (100.02);
    EXPECT_NEAR (s.dt, 0.02f, 1e-6);
    EXPECT_NEAR (s.T, 0.02f, 1e-6);
    EXPECT_NEAR (s.sincePrevious, 0.02f, 1e-6);
    s = clock.advance (102.02);          // 2 s later: held to 0.05
    EXPECT_FLOAT_EQ (s.dt, 0.05f);
    EXPECT_NEAR (s.T, 2.02f, 1e-5);
    EXPECT_NEAR (s.sincePrevious, 2.0f, 1e-5) << "what a paced picture stands for";
    s = clock.advance (102.0);           // a clock going back: 0
    EXPECT_EQ (s.dt, 0.0f);
    EXPECT_EQ (s.sincePrevious, 0.0f);

    EXPECT_EQ (fadeInWeight (0.0f), 0.0f);
    // The weight follows d x d x (3 - 2d) with d = time / 0.45, so halfway gives 0.25 x 2 = 0.5;
    // past 0.45 s it stays at 1.
    EXPECT_FLOAT_EQ (fadeInWeight (0.225f), 0.5f);
    EXPECT_FLOAT_EQ (fadeInWeight (0.1125f), 0.15625f);   // d = 0.25: 0.0625 x 2.5
    EXPECT_EQ (fadeInWeight (0.45f), 1.0f);
    EXPECT_EQ (fadeInWeight (3.0f), 1.0f);
}

// A picture left running for days keeps smooth motion: the shaders' time
// still resolves a tenth of a millisecond, frame steps come out right, and
// the elapsed time in double stays exact.
TEST (PictureClock, ShaderTimeStaysFineAfterThirtyDays)
{
    constexpr double day = 86400.0;
    const double started = 123456.789;       // a machine up for a day and a half
    for (double runFor : { 1.0 * day + 7.7, 7.0 * day + 300.0, 30.0 * day + 0.5, 30.0 * day + 959.5, 31.0 * day + 3.25 })
    {
        SCOPED_TRACE (runFor);
        PictureClock clock;
        clock.restart (started);
        const double at = started + runFor;
        auto s = clock.advance (at);
        EXPECT_DOUBLE_EQ (s.elapsed, runFor);
        EXPECT_GE (s.T, 0.0f);
        // After thirty days, 2,592,000 s, a float steps by a quarter of a second, about fifteen
        // frames at 60 a second, so T can't simply be the elapsed time.
        EXPECT_LT (s.T, 1024.0f) << "a float below 1024 steps in 61 microseconds";

        for (double step : { 1.0 / 60.0, 0.001, 0.0001 })
        {
            const auto next = clock.advance (at + step);
            // The difference only equals the step while T doesn't start over in between, so a new
            // run time must not end right before such a point.
            EXPECT_NEAR (next.T - s.T, step, 3.0e-5) << "a step of " << step * 1000.0 << " ms";
            EXPECT_NEAR (next.dt, step, 1.0e-6);
            // Going back to the base time makes it the previous time again. Without this, the
            // next, shorter step would lie before the last one and give a dt of 0.
            clock.advance (at);
        }
    }
}
