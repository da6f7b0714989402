#include <gtest/gtest.h>

#include "SceneBuilder.h"

#include <cmath>

using namespace lumeth;

namespace
{
// The window's layout at scale 1: slab, knobs, key switch and keyboard.
SceneInput restingInput (float kb)
{
    SceneInput in;
    in.keyBlend = kb;
    in.caseArea = caseRectAtBlend (kb);
    in.toneSlab = { 19, 369, 168, 94 };
    in.knobs[0] = { 213, 360, 91, 107 };
    in.knobs[1] = { 321, 360, 91, 107 };
    in.knobs[2] = { 429, 360, 91, 107 };
    in.keySwitch = { 546, 369, 50, 18 };
    in.keys = { 546, 396, 195, 54 };
    in.lo = 0.2f;
    in.hi = 0.8f;
    in.beadY = 2.66f;
    in.clock = 100.0;
    in.accent = juce::Colour (0xFFC9FFD9);
    rankKeys (in.keySwitch, in.keys, in.keyRank);
    return in;
}

SceneFrame build (const SceneInput& in)
{
    juce::Rectangle<float> panes[2];
    return buildSceneFrame (in, panes);
}
}

// Key mode fully off: no gaps at the seams, soft and clear side panes, the
// cover opaque, no keys.
TEST (SceneBuilder, KeyOffIsNinePiecesWithAnOpaqueCover)
{
    const auto f = build (restingInput (0.0f));
    ASSERT_EQ (f.pieceCount, 9);
    const auto& mid = f.pieces[0];
    const auto& low = f.pieces[1];
    const auto& high = f.pieces[2];
    EXPECT_FLOAT_EQ (low.centreX + low.halfWidth, mid.centreX - mid.halfWidth);
    EXPECT_FLOAT_EQ (mid.centreX + mid.halfWidth, high.centreX - high.halfWidth);
    EXPECT_NEAR (low.blendRadius, 24.321f, 1e-4);
    EXPECT_EQ (low.frost, 0.0f);
    EXPECT_EQ (low.partner, 1.0f);
    const auto& cover = f.pieces[3];
    EXPECT_EQ (cover.layer, 1.0f);
    EXPECT_EQ (cover.opacity, 1.0f);
    EXPECT_FLOAT_EQ (cover.halfWidth, 360.24f);
    EXPECT_FLOAT_EQ (cover.halfHeight, 159.6f);
    EXPECT_FLOAT_EQ (cover.centreY, 19.76f + 159.6f);
    // Slab, three balls, bead.
    EXPECT_FLOAT_EQ (f.pieces[4].halfWidth, (168.0f + 3.04f) / 2.0f);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (f.pieces[5 + k].refraction, 1.0f);
        EXPECT_FLOAT_EQ (f.pieces[5 + k].halfWidth, 22.382f);
    }
    EXPECT_FLOAT_EQ (f.pieces[5].centreX, 213.0f + 45.22f);
    EXPECT_EQ (f.pieces[8].layer, 2.0f);
    EXPECT_EQ (f.keyOn, 0.0f);
}

// Key mode fully on with every key out: 3 panes, slab, 3 balls, bead, 12 keys.
TEST (SceneBuilder, KeyOnWithAllKeysOutIsTwentyPieces)
{
    auto in = restingInput (1.0f);
    for (auto& g : in.keyAppear)
        g = 1.0f;
    in.muteHi = 1.0f;
    in.rootNote = 9;
    in.keyMask = 0xAB5;
    const auto f = build (in);
    ASSERT_EQ (f.pieceCount, 20);
    EXPECT_EQ (f.pieces[3].layer, 1.0f);                 // the slab: no cover
    EXPECT_EQ (f.pieces[3].opacity, 1.0f);
    EXPECT_NEAR (f.pieces[1].blendRadius, 0.001f, 1e-6);
    EXPECT_NEAR (f.pieces[1].frost, 0.95f, 1e-6);
    EXPECT_NEAR (f.pieces[1].brightness, -0.304f, 1e-5);
    EXPECT_NEAR (f.pieces[2].brightness, -0.724f, 1e-5);  // muted high pane
    // The gaps at the seams: 3.42 either side.
    EXPECT_NEAR ((f.pieces[0].centreX - f.pieces[0].halfWidth) - (f.pieces[1].centreX + f.pieces[1].halfWidth), 6.84f, 1e-3);

    // Keys at rest: white ones on layer 2 at their full size, black on layer 3;
    // each melts into the previous key of its colour with a radius of 0.001.
    int whites = 0, blacks = 0;
    for (int i = 8; i < 20; ++i)
    {
        const auto& k = f.pieces[i];
        EXPECT_EQ (k.opacity, 1.0f);
        if (k.layer == 2.0f)
        {
            ++whites;
            EXPECT_NEAR (k.halfWidth, ((195.0f + 2.66f) / 7.0f - 2.66f) / 2.0f, 1e-3);
            EXPECT_FLOAT_EQ (k.halfHeight, 27.0f);
        }
        else
        {
            ++blacks;
            EXPECT_EQ (k.layer, 3.0f);
            EXPECT_FLOAT_EQ (k.halfWidth, 8.74f);
        }
        if (whites + blacks > 2)
        {
            EXPECT_GT (k.partner, 0.0f);
        }
    }
    EXPECT_EQ (whites, 7);
    EXPECT_EQ (blacks, 5);
    EXPECT_EQ (f.root, 9.0f);
    EXPECT_EQ (f.keyMask[0], 1.0f);
    EXPECT_EQ (f.keyMask[1], 0.0f);
    EXPECT_FLOAT_EQ (f.rangeLo, 0.03f + 0.94f * 0.2f);
}

TEST (SceneBuilder, SeamsStayInsideTheCaseAndPanesNeverVanish)
{
    auto in = restingInput (1.0f);
    in.lo = 0.0f;
    in.hi = 0.001f;
    juce::Rectangle<float> panes[2];
    const auto f = buildSceneFrame (in, panes);
    // Axis position 0 lies 3 % of the case width inside it: the low pane runs
    // from the case edge to 21.6144 - 3.42.
    EXPECT_NEAR (panes[0].getWidth(), 18.1944f, 1e-3);
    EXPECT_NEAR (panes[0].getX(), 19.76f, 1e-4);
    // The middle pane's span is negative (the gaps overlap): half width 1.
    EXPECT_EQ (f.pieces[0].halfWidth, 1.0f);
    EXPECT_EQ (panes[1].getRight(), 19.76f + 720.48f);

    // Seams beyond the axis are held 15.2 inside the case.
    in.lo = -0.5f;
    in.hi = 1.5f;
    buildSceneFrame (in, panes);
    EXPECT_NEAR (panes[0].getWidth(), 15.2f - 3.42f, 1e-3);
    EXPECT_NEAR (panes[1].getWidth(), 15.2f - 3.42f, 1e-3);
}

TEST (SceneBuilder, BeadStretchesOnlyWhileMovingRows)
{
    auto in = restingInput (1.0f);
    const auto rest = build (in).pieces[7];
    EXPECT_FLOAT_EQ (rest.halfHeight, 25.84f / 2.0f);
    EXPECT_FLOAT_EQ (rest.halfWidth, (168.0f - 7.6f) / 2.0f);
    EXPECT_FLOAT_EQ (rest.centreY, 369.0f + 2.66f + 12.92f);

    // Two rows, at the bump's peak (easeBezier's value 0.45 comes a little
    // after the middle of the 0.32 s move): up to 44 % taller, 12 % narrower.
    in.rowsMoved = 2.0f;
    float tallest = 0.0f, narrowest = 1.0e9f;
    for (int i = 0; i <= 320; ++i)
    {
        in.pickTime = in.clock - 0.001 * i;
        const auto bead = build (in).pieces[7];
        tallest = std::max (tallest, bead.halfHeight);
        narrowest = std::min (narrowest, bead.halfWidth);
    }
    EXPECT_NEAR (tallest, 1.44f * 25.84f / 2.0f, 0.1f);
    EXPECT_NEAR (narrowest, 0.88f * (168.0f - 7.6f) / 2.0f, 0.3f);
}

// A key not yet out gives no piece and breaks no chain: the next key of its
// colour melts into the last one emitted.
TEST (SceneBuilder, HiddenKeysAreSkippedWithoutBreakingTheChain)
{
    auto in = restingInput (1.0f);
    for (auto& g : in.keyAppear)
        g = 1.0f;
    in.keyAppear[2] = 0.003f;          // d stays in
    const auto f = build (in);
    EXPECT_EQ (f.pieceCount, 19);
    // Ranks from the switch: c# c d d# e f f# g g# a a# b. Pieces 8.. follow
    // that order: c# (8), c (9), d# (10), e (11): e melts into c, not into d.
    EXPECT_EQ (f.pieces[9].partner, 0.0f);               // first white key
    EXPECT_EQ (f.pieces[10].partner, 8.0f + 1.0f);       // d# into c#
    EXPECT_EQ (f.pieces[11].partner, 9.0f + 1.0f);       // e into c
}

// The key nearest to the switch flies first; equal distances go by pitch class.
TEST (SceneBuilder, KeyRanksByDistanceThenPitchClass)
{
    int rank[12] {};
    rankKeys ({ 546, 369, 50, 18 }, { 546, 396, 195, 54 }, rank);
    // Distances from (558.92, 378) to the key centres: c# 35.95, c 45.0,
    // d 53.06, d# 53.66, e 72.11, f 95.81, f# 104.11, g 121.46, g# 131.19,
    // a 148.06, a# 158.67, b 175.17.
    const int expected[12] { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (rank[pc], expected[pc]) << pc;

    const float ties[12] { 5, 3, 3, 9, 1, 3, 7, 7, 0, 2, 11, 10 };
    rankByDistance (ties, rank);
    // Sorted: g# 0, e 1, a 2, c# 3, d 3, f 3, c 5, f# 7, g 7, d# 9, b 10, a# 11.
    const int tieRanks[12] { 6, 3, 4, 9, 1, 5, 7, 8, 0, 2, 11, 10 };
    for (int pc = 0; pc < 12; ++pc)
        EXPECT_EQ (rank[pc], tieRanks[pc]) << pc;
}
