#include "gl/DisplayAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumeth::gl;

namespace
{
struct Published
{
    DisplayAnalysis::BandLevels bands;
    DisplayAnalysis::FieldCurve field;

    explicit Published (float db = -120.0f, float sway = 0.0f)
    {
        setBands (db);
        for (auto& f : field)
            f.store (sway);
    }
    void setBands (float db)
    {
        for (auto& b : bands)
            b.store (db);
    }
};

// Many frames of 50 ms: every smoother has settled.
void settle (DisplayAnalysis& a, const Published& p, float visibleRays, int frames = 400)
{
    for (int i = 0; i < frames; ++i)
        a.advance (0.05f, visibleRays, p.bands, p.field);
}
} // namespace

TEST (DisplayAnalysis, SilenceShowsNothing)
{
    DisplayAnalysis a;
    Published loud (-4.0f);
    settle (a, loud, 52.0f);
    ASSERT_GT (a.overallLevel(), 0.5f);

    Published silent (-120.0f);
    settle (a, silent, 52.0f);
    for (int i = 0; i < DisplayAnalysis::rays; ++i)
    {
        EXPECT_NEAR (a.level()[(size_t) i], 0.0f, 1e-6) << i;
        EXPECT_NEAR (a.energy()[(size_t) i], 0.0f, 1e-6) << i;
    }
    EXPECT_NEAR (a.overallLevel(), 0.0f, 1e-6);
    EXPECT_NEAR (a.kick(), 0.0f, 1e-6);
}

TEST (DisplayAnalysis, FullScaleBandsGiveTallestRaysAndFullLevel)
{
    for (float db : { -4.0f, 0.0f, 12.0f })
    {
        DisplayAnalysis a;
        Published p (db);
        settle (a, p, 52.0f);
        // Rays 0..3 stand below 30 Hz, where nothing is measured.
        for (int i = 0; i < DisplayAnalysis::rays; ++i)
            EXPECT_NEAR (a.level()[(size_t) i], i < 4 ? 0.0f : 1.2f, 1e-5) << db << " dB, ray " << i;
        EXPECT_FLOAT_EQ (a.overallLevel(), 1.0f) << db;   // 60 / 64 x 1.2 x 1.6 held to 1
    }

    // -14 dB is full height (1), -39 dB half: (-39 + 64) / 50; the overall
    // level is the mean of the 60 measured rays and 4 dark ones, times 1.6.
    struct Case { float db; float level; };
    for (const auto c : { Case { -14.0f, 1.0f }, Case { -39.0f, 0.5f }, Case { -64.0f, 0.0f }, Case { -80.0f, 0.0f } })
    {
        DisplayAnalysis a;
        Published p (c.db);
        settle (a, p, 52.0f);
        EXPECT_NEAR (a.level()[31], c.level, 1e-5) << c.db;
        EXPECT_NEAR (a.overallLevel(), std::min (c.level * 60.0f / 64.0f * 1.6f, 1.0f), 1e-5) << c.db;
    }
}

// At density 0 (8 visible rays) the reveal order puts rays 4, 36, 20, 52,
// 12, 44 at full visibility, then 28, 60 and 8 at 0.75, 0.5 and 0.25.
TEST (DisplayAnalysis, LowestDensityRevealsSixRaysFullyAndThreePartly)
{
    DisplayAnalysis a;
    Published p (-14.0f);
    settle (a, p, 8.0f);

    struct Case { int ray; float reveal; };
    const Case shown[] { { 4, 1 }, { 36, 1 }, { 20, 1 }, { 52, 1 }, { 12, 1 }, { 44, 1 },
                         { 28, 0.75f }, { 60, 0.5f }, { 8, 0.25f } };
    float revealed = 0.0f;
    for (const auto& c : shown)
    {
        EXPECT_NEAR (a.reveal()[(size_t) c.ray], c.reveal, 1e-5) << "ray " << c.ray;
        revealed += a.reveal()[(size_t) c.ray];
    }
    float total = 0.0f;
    for (float r : a.reveal())
        total += r;
    EXPECT_NEAR (total, revealed, 1e-5) << "every other ray is hidden";

    // Energy is the level weighted by smoothstep of the visibility: 0.75 -> 0.84375.
    EXPECT_NEAR (a.energy()[28], 0.84375f, 1e-5);
    EXPECT_NEAR (a.energy()[8], 0.15625f, 1e-5);
    EXPECT_NEAR (a.energy()[5], 0.0f, 1e-6);
}

TEST (DisplayAnalysis, RevealOrderFillsTheWidestGapAndNeverGoesNegative)
{
    // The order as the design lists it: first sixteen, the next four, the last eight.
    const int first[] { 4, 36, 20, 52, 12, 44, 28, 60, 8, 40, 24, 56, 16, 48, 32, 0 };
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ (revealRank (first[r]), r) << "ray " << first[r];
    const int next[] { 6, 38, 22, 54 };
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (revealRank (next[r]), 16 + r) << "ray " << next[r];
    const int last[] { 11, 43, 27, 59, 19, 51, 35, 3 };
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ (revealRank (last[r]), 56 + r) << "ray " << last[r];

    // Rays 0..3 wrap round (i - 4 mod 64 = 60..63): 111100 -> 001111 = 15 and so on.
    const int wrapped[] { 15, 47, 31, 63 };
    bool seen[64] {};
    for (int i = 0; i < 64; ++i)
    {
        const int r = revealRank (i);
        ASSERT_GE (r, 0) << i;
        ASSERT_LT (r, 64) << i;
        EXPECT_FALSE (seen[r]) << "rank " << r << " twice";
        seen[r] = true;
        if (i < 4)
        {
            EXPECT_EQ (r, wrapped[i]) << i;
        }
    }

    // And so their visibility: at 16 visible rays ray 0 (rank 15) heads for
    // (16 - 15 + 1) / 4 = 0.5, ray 3 (rank 63) for nothing.
    DisplayAnalysis a;
    Published p (-14.0f);
    settle (a, p, 16.0f);
    EXPECT_NEAR (a.reveal()[0], 0.5f, 1e-5);
    EXPECT_NEAR (a.reveal()[3], 0.0f, 1e-6);
    EXPECT_NEAR (a.reveal()[1], 0.0f, 1e-6);
}

TEST (DisplayAnalysis, LevelsRiseFastAndFallSlowlyByFrequency)
{
    // One 10 ms frame from silence to -14 dB (target 1), then from there to silence.
    // Ray 4, the lowest above 30 Hz (e = 9/128): rise tau 0.075 - 0.0735 x 9/128 = 0.0698320,
    // fall 0.55 - 0.505 x 9/128 = 0.5144922. Ray 63 (e = 127/128): rise 0.0020742, fall 0.0489453.
    struct Case { int ray; float rise, fall; };
    const Case cases[] { { 4, 0.0698320f, 0.5144922f }, { 63, 0.0020742f, 0.0489453f } };
    DisplayAnalysis a;
    Published p (-14.0f);
    a.advance (0.01f, 52.0f, p.bands, p.field);
    for (const auto& c : cases)
        EXPECT_NEAR (a.level()[(size_t) c.ray], 1.0f - std::exp (-0.01f / c.rise), 1e-4) << c.ray;

    DisplayAnalysis b;
    settle (b, p, 52.0f);
    p.setBands (-120.0f);
    b.advance (0.01f, 52.0f, p.bands, p.field);
    for (const auto& c : cases)
        EXPECT_NEAR (b.level()[(size_t) c.ray], std::exp (-0.01f / c.fall), 1e-4) << c.ray;
}

TEST (DisplayAnalysis, BandsAndFieldAreReadBetweenTheirPoints)
{
    // Bands rising by 1 dB per band, the field by 1/95 per point. Ray 32
    // stands at e = 32.5 / 64 = 0.5078125 on the axis, that is at
    // 20 x 1000^e = 667.525 Hz; the bands run from 30 Hz to 19 kHz, so it
    // reads band 64 ln (667.525 / 30) / ln (19000 / 30) - 0.5 = 30.27854
    // (-33.72146 dB -> 0.6055708) and field point 95 x 0.480915.
    Published p;
    for (int j = 0; j < 64; ++j)
        p.bands[(size_t) j].store (-64.0f + (float) j);
    for (int s = 0; s < 96; ++s)
        p.field[(size_t) s].store ((float) s / 95.0f);
    DisplayAnalysis a;
    settle (a, p, 52.0f);
    EXPECT_NEAR (a.level()[32], 0.6055708f, 1e-4);
    // the smoothed copies follow the field
    EXPECT_NEAR (a.swayBase()[32], 0.480915f, 1e-5);
    EXPECT_NEAR (a.swayMid()[32], 0.480915f, 1e-5);
    EXPECT_NEAR (a.swayTop()[32], 0.480915f, 1e-5);
    // the last ray (18949.27 Hz) reads between the last two points, never past them
    EXPECT_NEAR (a.swayBase()[63], 0.999586f, 1e-5);
}

// The axis shows 20 Hz to 20 kHz, the engine measures 30 Hz to 19 kHz: the
// rays below 30 Hz read silence (no level, no sway), the rays inside read
// their own frequency, and the last ray, inside the last band but above its
// centre, reads that band's level, not a level beyond it. Bands at
// -40 + 0.5 j dB give levels 0.48 + 0.01 j, the field 0.5 + 0.5 s / 95,
// so a reading held to the first band or point would show.
TEST (DisplayAnalysis, EachRayReadsItsOwnFrequencyAndOutsideTheBandsSilence)
{
    Published p;
    for (int j = 0; j < 64; ++j)
        p.bands[(size_t) j].store (-40.0f + 0.5f * (float) j);
    for (int s = 0; s < 96; ++s)
        p.field[(size_t) s].store (0.5f + 0.5f * (float) s / 95.0f);
    DisplayAnalysis a;
    settle (a, p, 52.0f);

    // ray, its frequency, band position and field position / 95 (from
    // 64 ln (f / 30) / ln (633.333) - 0.5 and ln (f / 30) / ln (633.333))
    struct Case { int ray; float hz; float level; float sway; };
    const Case cases[] {
        { 0, 21.109f, 0.0f, 0.0f },                                       // below 30 Hz
        { 3, 29.180f, 0.0f, 0.0f },                                       // just below
        { 4, 32.506f, 0.48f + 0.01f * 0.29602f, 0.5f + 0.5f * 0.012438f },  // band 0.296
        { 14, 95.657f, 0.48f + 0.01f * 11.00406f, 0.5f + 0.5f * 0.179751f },
        { 32, 667.525f, 0.48f + 0.01f * 30.27854f, 0.5f + 0.5f * 0.480915f },
        { 63, 18949.27f, 0.48f + 0.01f * 63.0f, 0.5f + 0.5f * 0.999586f },   // band 63.47: band 63
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (a.level()[(size_t) c.ray], c.level, 1e-4) << "ray " << c.ray << " at " << c.hz << " Hz";
        EXPECT_NEAR (a.swayBase()[(size_t) c.ray], c.sway, 1e-5) << "ray " << c.ray << " at " << c.hz << " Hz";
    }
}

TEST (DisplayAnalysis, AStillFrameMovesOnlyTheSwayBase)
{
    DisplayAnalysis a;
    Published p (-30.0f, 0.25f);
    settle (a, p, 20.0f, 3);
    const auto level = a.level(), mid = a.swayMid(), reveal = a.reveal();
    const float kick = a.kick();

    Published q (-4.0f, -0.75f);
    a.advance (0.0f, 52.0f, q.bands, q.field);
    EXPECT_EQ (a.level(), level);
    EXPECT_EQ (a.swayMid(), mid);
    EXPECT_EQ (a.reveal(), reveal);
    EXPECT_EQ (a.kick(), kick);
    EXPECT_FLOAT_EQ (a.swayBase()[10], -0.75f);
}

TEST (DisplayAnalysis, ALowEndStepKicksThenTheKickDecays)
{
    DisplayAnalysis a;
    Published p (-120.0f);
    settle (a, p, 52.0f);
    for (int j = 0; j < 12; ++j)   // the bands under rays 0..9 and their neighbours
        p.bands[(size_t) j].store (-14.0f);

    float peak = 0.0f;
    for (int i = 0; i < 10; ++i)   // 100 ms
    {
        a.advance (0.01f, 52.0f, p.bands, p.field);
        peak = std::max (peak, a.kick());
    }
    EXPECT_FLOAT_EQ (peak, 1.0f);

    // Once the slow average has caught up the kick only decays, by e^-3.2 a second.
    settle (a, p, 52.0f, 20);
    const float before = a.kick();
    ASSERT_GT (before, 0.01f);
    a.advance (0.05f, 52.0f, p.bands, p.field);
    EXPECT_NEAR (a.kick(), before * std::exp (-0.16f), 1e-6);
}

// The low end is the mean of the low rays that stand over a measured band
// (rays 4..9; rays 0..3 lie under 30 Hz and stay dark), so the kick is as
// strong as the low bands are loud. One frame of 0.5 s from silence to
// -39 dB (height 0.5): every low ray all but reaches 0.5 (its rise takes
// under 70 ms), the slow average covers 1 - e^(-0.5/0.3) of it, and the
// onset is 4 x 0.5 x e^(-5/3) = 0.3778.
TEST (DisplayAnalysis, TheKickFollowsTheLowRaysThatAreMeasured)
{
    DisplayAnalysis a;
    Published p (-120.0f);
    for (int j = 0; j < 12; ++j)
        p.bands[(size_t) j].store (-39.0f);
    a.advance (0.5f, 52.0f, p.bands, p.field);
    EXPECT_NEAR (a.kick(), 4.0f * 0.5f * std::exp (-0.5f / 0.3f), 2e-3f);
}

// A published level that is not a number, or infinite, reads as silence: the
// ray falls as it would at -120 dB, nothing turns NaN, and the picture
// follows again as soon as the level is finite.
TEST (DisplayAnalysis, NonFiniteLevelsReadAsSilence)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        DisplayAnalysis a, reference;
        Published p (-14.0f), silentAtTen (-14.0f);
        settle (a, p, 52.0f);
        settle (reference, silentAtTen, 52.0f);

        p.bands[10].store (bad);
        silentAtTen.bands[10].store (-120.0f);
        settle (a, p, 52.0f, 100);
        settle (reference, silentAtTen, 52.0f, 100);
        for (int i = 0; i < DisplayAnalysis::rays; ++i)
        {
            ASSERT_TRUE (std::isfinite (a.level()[(size_t) i])) << i;
            EXPECT_FLOAT_EQ (a.level()[(size_t) i], reference.level()[(size_t) i]) << i;
            EXPECT_FLOAT_EQ (a.energy()[(size_t) i], reference.energy()[(size_t) i]) << i;
        }
        EXPECT_TRUE (std::isfinite (a.overallLevel()));
        EXPECT_TRUE (std::isfinite (a.kick()));
        EXPECT_FLOAT_EQ (a.overallLevel(), reference.overallLevel());

        p.bands[10].store (-14.0f);
        settle (a, p, 52.0f);
        EXPECT_NEAR (a.level()[10], 1.0f, 1e-4) << "back at full height";
    }
}
