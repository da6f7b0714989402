// Shimmer buffers: decay, octave climb, seeding and add-back, through the
// engine's shimmer stage on a prepared engine and through the buffer itself.

#include "TextureTestSupport.h"

#include "ShimmerBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;
using namespace lumeth::dsp::stagetest;

namespace
{
    // A prepared mono engine whose seed fields and ripples let every tone
    // seed at full weight wherever the input has a partial.
    struct ShimmerFixture
    {
        ShimmerFixture (int order, int tone, float heat, bool keyOn = false)
            : p (order, 48000.0, 1)
        {
            setFrame (e, heat, 0.5f, tone, 1, keyOn);
            std::fill (e.modulation.seedFieldBins[0].begin(), e.modulation.seedFieldBins[0].end(), 0.85f);
            std::fill (e.modulation.rippleSum.begin(), e.modulation.rippleSum.end(), 2.0f);
            std::fill (ch.analysis.meanMagnitude.begin(), ch.analysis.meanMagnitude.end(), 1.0f);
            std::fill (e.synthesis.keyReference.begin(), e.synthesis.keyReference.end(), 1.0f);
            for (int k = 0; k < e.numBins; ++k)
                ch.analysis.trueFrequency[(size_t) k] = (float) k;
        }

        // One sustained partial: a local maximum of `level` at `bin`.
        void partial (int bin, float level)
        {
            silence();
            ch.analysis.magnitude[(size_t) bin] = level;
            ch.analysis.magnitude[(size_t) bin - 1] = 0.5f * level;
            ch.analysis.magnitude[(size_t) bin + 1] = 0.5f * level;
        }

        void silence() { std::fill (ch.analysis.magnitude.begin(), ch.analysis.magnitude.end(), 0.0f); }

        // The tone's seed weight at a bin with the fields above.
        float weight (int bin) const
        {
            const float H = e.frame.H;
            const float fade = e.tables.lowFade[(size_t) bin];
            switch (e.frame.tone)
            {
                case prism: return (0.5f * H + 0.5f) * fade;
                case pool:  return H * (0.75f * e.frame.D + 0.25f) * fade;
                default:    return H * (0.7f * e.tables.logPosition[(size_t) bin] + 0.3f) * fade;
            }
        }

        // One shimmer call on a cleared synthesis spectrum.
        void run()
        {
            std::fill (e.synthesis.outSpectrum[0].begin(), e.synthesis.outSpectrum[0].end(), Complex {});
            e.runShimmer (0);
        }

        float magnitudeAt (int bin) const { return ch.shaping.shimmerMagnitude[(size_t) bin]; }

        PreparedEngine p;
        SpectralEngine& e = p.engine;
        ChannelState& ch = e.channels[0];
    };
}

//==============================================================================
TEST (ShimmerUnit, SustainedPartialSeedsItsOctaveAndTwelfthAndClimbs)
{
    // Heat 1 (L = 1): the tones' gains, feedback and decay time constant.
    const struct { int tone; float octave, twelfth, feedback, tau; } cases[] {
        { haze, 0.6f, 0.3f, 0.0f, 0.06f }, { prism, 0.37f, 0.2f, 0.5f, 0.12f }, { pool, 0.55f, 0.3f, 0.25f, 0.12f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "tone " << t.tone);
        ShimmerFixture f (11, t.tone, 1.0f);
        f.partial (100, 2.0f);
        const float level = 2.0f * f.weight (100);
        const float rho = std::exp (-f.e.frame.dt / t.tau);

        f.run();
        EXPECT_NEAR (f.magnitudeAt (200), level * t.octave, 1e-6f);
        EXPECT_NEAR (f.magnitudeAt (300), level * t.twelfth, 1e-6f);
        EXPECT_EQ (f.ch.shaping.shimmerFrequency[200], 200.0f);
        EXPECT_EQ (f.ch.shaping.shimmerFrequency[300], 300.0f);
        EXPECT_EQ (f.magnitudeAt (400), 0.0f);
        // Added back at most 1.2 times the reference (1 here).
        EXPECT_NEAR (std::abs (f.e.synthesis.outSpectrum[0][200]), std::min (level * t.octave, 1.2f), 1e-6f);

        // The octave climbs by one octave per frame, scaled by the feedback;
        // the seeds are renewed at full level every frame.
        f.run();
        EXPECT_NEAR (f.magnitudeAt (200), level * t.octave, 1e-6f);
        EXPECT_NEAR (f.magnitudeAt (400), t.feedback * level * t.octave * rho, 1e-6f);
        EXPECT_NEAR (f.magnitudeAt (600), t.feedback * level * t.twelfth * rho, 1e-6f);
        EXPECT_EQ (f.magnitudeAt (800), 0.0f);

        f.run();
        EXPECT_NEAR (f.magnitudeAt (800), t.feedback * t.feedback * level * t.octave * rho * rho, 1e-6f);
        if (t.feedback > 0.0f)
        {
            EXPECT_EQ (f.ch.shaping.shimmerFrequency[800], 800.0f);
        }

        // Nothing lands outside the bins below binLimit.
        for (int i = 0; i < 4; ++i)
            f.run();
        for (int k = f.e.binLimit; k < f.e.numBins; ++k)
            ASSERT_EQ (f.magnitudeAt (k), 0.0f);
        EXPECT_EQ (f.magnitudeAt (0), 0.0f);
    }
}

TEST (ShimmerUnit, SilenceAfterSoundDecaysAndIsHeldToTheReference)
{
    ShimmerFixture f (11, haze, 1.0f);
    f.partial (100, 2.0f);
    f.run();
    const float seeded = f.magnitudeAt (200);
    ASSERT_GT (seeded, 0.0f);

    // About 16 % less per 512-sample frame at 48 kHz.
    const float rho = std::exp (-f.e.frame.dt / 0.06f);
    EXPECT_NEAR (rho, 0.8372f, 1e-4f);

    f.silence();
    std::fill (f.ch.analysis.meanMagnitude.begin(), f.ch.analysis.meanMagnitude.end(), 0.01f);
    float expected = seeded;
    for (int frameIndex = 0; frameIndex < 5; ++frameIndex)
    {
        f.run();
        expected *= rho;
        EXPECT_NEAR (f.magnitudeAt (200), expected, 1e-6f);
        EXPECT_NEAR (std::abs (f.e.synthesis.outSpectrum[0][200]), 0.012f, 1e-7f);
    }

    // A silent reference lets nothing through; the buffer keeps decaying.
    std::fill (f.ch.analysis.meanMagnitude.begin(), f.ch.analysis.meanMagnitude.end(), 0.0f);
    f.run();
    EXPECT_EQ (f.e.synthesis.outSpectrum[0][200], Complex {});
    EXPECT_NEAR (f.magnitudeAt (200), expected * rho, 1e-6f);
}

TEST (ShimmerUnit, SwitchingFromPrismToHazeKeepsTheBufferAndStopsTheClimb)
{
    ShimmerFixture f (11, prism, 1.0f);
    f.partial (100, 2.0f);
    for (int i = 0; i < 3; ++i)
        f.run();
    ASSERT_GT (f.magnitudeAt (800), 0.0f);

    setFrame (f.e, 1.0f, 0.5f, haze, 1);
    f.silence();
    const float rho = std::exp (-f.e.frame.dt / 0.06f);

    for (int frameIndex = 0; frameIndex < 3; ++frameIndex)
    {
        const auto magnitudes = f.ch.shaping.shimmerMagnitude;
        const auto frequencies = f.ch.shaping.shimmerFrequency;
        f.run();
        for (int k = 0; k < f.e.numBins; ++k)
        {
            ASSERT_FLOAT_EQ (f.magnitudeAt (k), magnitudes[(size_t) k] * rho) << "bin " << k;
            ASSERT_EQ (f.ch.shaping.shimmerFrequency[(size_t) k], frequencies[(size_t) k]) << "bin " << k;
        }
    }
}

TEST (ShimmerUnit, SeedsLandOnlyInsideTheBuffer)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { int order; int bin; bool keyOn; float shift; std::vector<int> seeded; } cases[] {
        { 11, 400, false, 0.0f, { 800 } },            // the twelfth (1200) lies beyond binLimit
        { 11, 511, false, 0.0f, { 1022 } },           // the last bin that seeds
        { 11, 512, false, 0.0f, {} },                 // above the seeding range
        { 11, 600, true, -250.0f, {} },               // above it, though fitted down to 350 (octave 700)
        { 11, 511, true, -250.0f, { 522, 783 } },     // the last seeding bin, fitted down to 261
        { 13, 56, false, 0.0f, { 112, 168 } },        // 48 kHz low band: binLimit 171
        { 13, 57, false, 0.0f, { 114 } },             // the twelfth at 171 is out
        { 13, 100, false, 0.0f, {} },                 // the octave at 200 is out
        { 11, 100, true, -99.9f, {} },                // fitted down to 0.1 bins: bin 0 never written
        { 11, 100, true, -99.7f, { 1 } },             // 0.3 bins: octave and twelfth both land on bin 1
        { 11, 100, true, nan, {} },
        { 11, 100, true, 1.0e30f, {} },
        { 11, 100, true, -1.0e30f, {} },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " bin " << t.bin << " shift " << t.shift);
        ShimmerFixture f (t.order, prism, 1.0f, t.keyOn);
        f.partial (t.bin, 1.0f);
        f.e.keyFit.shiftBins[(size_t) t.bin] = t.shift;

        f.run();

        for (int k = 0; k < f.e.numBins; ++k)
        {
            const bool expected = std::find (t.seeded.begin(), t.seeded.end(), k) != t.seeded.end();
            if (expected)
                ASSERT_GT (f.magnitudeAt (k), 0.0f) << "bin " << k;
            else
                ASSERT_EQ (f.magnitudeAt (k), 0.0f) << "bin " << k;
        }
    }
}

TEST (ShimmerUnit, KeyModeSeedsNoTwelfthOutOfKey)
{
    // C major; the partial at bin 100 is fitted half a bin up, so its octave
    // lands at 201 and its twelfth at 301.5, nearest bin 302.
    const struct { float targetNote; bool owned; bool twelfth; } cases[] {
        { 71.0f, true, false },     // B: F sharp is out of key
        { 72.0f, true, true },      // C: G is in key
        { 66.4f, true, false },     // F sharp: C sharp is out
        { -3.0f, true, true },      // A below the MIDI range: E is in key
        { -1000.0f, true, true },   // no target
        { 71.0f, false, true },     // no owner
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "target " << t.targetNote << (t.owned ? " owned" : " unowned"));
        ShimmerFixture f (11, prism, 1.0f, true);
        f.e.current.mask = 0xAB5;
        f.partial (100, 1.0f);
        f.e.keyFit.shiftBins[100] = 0.5f;
        f.e.keyFit.owner[100] = t.owned ? 100 : -1;
        f.e.keyFit.targetNote[100] = t.targetNote;

        f.run();

        EXPECT_GT (f.magnitudeAt (201), 0.0f);
        EXPECT_EQ (f.ch.shaping.shimmerFrequency[201], 201.0f);
        EXPECT_EQ (f.magnitudeAt (302) > 0.0f, t.twelfth);
    }
}

TEST (ShimmerUnit, AddBackTurnsWithTheBinsDetuneAndKeepsTheBuffer)
{
    std::vector<float> magnitude (64, 0.0f), frequency (64, 0.0f), phase (64, 0.0f);
    std::vector<float> reference (64, 1.0f), shiftRatio (64, 0.02f);
    std::vector<Complex> out (64);
    const float step = 1.5707964f;

    magnitude[10] = 2.0f;   // held to 1.2 times the reference
    frequency[10] = 10.5f;
    phase[10] = 0.1f;
    magnitude[20] = 0.5f;
    frequency[20] = 20.0f;
    magnitude[30] = 1e-10f; // too small to add, but its phase still turns
    frequency[30] = 30.25f;
    magnitude[40] = 1.0f;   // at the limit: untouched
    frequency[40] = 40.0f;

    ShimmerBuffer buffer (magnitude, frequency, phase, 40);
    buffer.addTo (out, reference, &shiftRatio, step);

    EXPECT_LT (std::abs (out[10] - std::polar (1.2f, wrapPhase (0.1f + 10.5f * step * 1.02f))), 1e-5f);
    EXPECT_LT (std::abs (out[20] - std::polar (0.5f, wrapPhase (20.0f * step * 1.02f))), 1e-5f);
    EXPECT_EQ (out[30], Complex {});
    EXPECT_FLOAT_EQ (phase[30], wrapPhase (30.25f * step * 1.02f));
    EXPECT_EQ (out[40], Complex {});
    EXPECT_EQ (phase[40], 0.0f);
    EXPECT_EQ (magnitude[10], 2.0f);

    // Without a detune (key mode) the phase turns at the partial's own frequency.
    std::fill (out.begin(), out.end(), Complex {});
    const float before = phase[20];
    buffer.addTo (out, reference, nullptr, step);
    EXPECT_FLOAT_EQ (phase[20], wrapPhase (before + 20.0f * step));

    // The decay reaches every entry, also those at and above the limit.
    buffer.decay (0.01f, 0.005f);   // held to 10 ms
    EXPECT_FLOAT_EQ (magnitude[40], std::exp (-1.0f));
    EXPECT_FLOAT_EQ (magnitude[10], 2.0f * std::exp (-1.0f));
}

TEST (ShimmerUnit, SeedWeightsFollowTheFieldsBelowTheirClamps)
{
    // Heat 0.7 (L = 0.2592593), density 0.5, a partial of magnitude 1 at bin
    // 150 (3515.6 Hz, lambda = 0.7384557, low fade 1), with fields inside
    // their clamps. Octave at 300 and twelfth at 450 get weight times gain:
    //   haze:  ((0.6 - 0.45) / 0.4)^2 H (0.7 lambda + 0.3)        = 0.08041546
    //   prism: (0.6 (2 (0.3 - 0.1))^2 + 0.4) (0.5 H + 0.5)         = 0.4216
    //   pool, ripple crest 1.55: (0.3 / 0.6) H (0.75 D + 0.25)     = 0.21875
    //   pool, texture slope 0.8 (v = 0.6): v^2 H (0.75 D + 0.25)   = 0.1575
    const struct { const char* name; int tone; float seed, ripple, slope; float octave, twelfth; } cases[] {
        { "haze", haze, 0.6f, 0.0f, 0.0f, 0.03335752f, 0.01697660f },
        { "prism", prism, 0.3f, 0.0f, 0.0f, 0.08132196f, 0.04044237f },
        { "pool crest", pool, 0.0f, 1.55f, 0.0f, 0.1203125f, 0.065625f },
        { "pool slope", pool, 0.0f, 0.0f, 0.8f, 0.086625f, 0.04725f },
    };
    constexpr int bin = 150;

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.name);
        ShimmerFixture f (11, t.tone, 0.7f);
        f.partial (bin, 1.0f);
        std::fill (f.e.modulation.rippleSum.begin(), f.e.modulation.rippleSum.end(), 0.0f);
        f.e.modulation.seedFieldBins[0][bin] = t.seed;
        f.e.modulation.rippleSum[bin] = t.ripple;
        // The slope is s |texture[i+1] - texture[i-1]| / (lambda[i+1] - lambda[i-1]),
        // s = 1 / (14 x 2.65^1.5) = 0.01655782.
        const float span = f.e.tables.logPosition[bin + 1] - f.e.tables.logPosition[bin - 1];
        f.ch.synthesis.texture[bin + 1] = t.slope / 0.01655782f * span;

        f.run();
        EXPECT_NEAR (f.magnitudeAt (2 * bin), t.octave, 2e-5f * t.octave);
        EXPECT_NEAR (f.magnitudeAt (3 * bin), t.twelfth, 2e-5f * t.twelfth);
    }
}
