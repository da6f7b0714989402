// The frame of the spectral engine as a whole: parameter smoothing and fades,
// the low-band hand-over, the frame constants, the input analysis, the onset
// detector and the output stage's level match and wet amounts.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;

namespace
{
    // One hop of input per call, the same signal on every channel.
    void feedHop (SpectralEngine& e, const std::vector<float>& hop, int channels)
    {
        Channels in ((size_t) channels, hop);
        run (e, in, { (int) hop.size() });
    }

    std::vector<float> sineHop (const SpectralEngine& e, int bin, float amplitude, int hopIndex)
    {
        std::vector<float> s ((size_t) e.hopSize);
        for (int i = 0; i < e.hopSize; ++i)
        {
            const double n = (double) (hopIndex * e.hopSize + i);
            s[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * bin * n / e.fftSize);
        }
        return s;
    }
}

//==============================================================================
TEST (FrameSmoothing, FadesAndParametersFollowTheSnapshotAtTheFrameRate)
{
    for (int order : { 11, 13 })
    {
        SCOPED_TRACE (order);
        // The low band must be active (key on) to run its smoothing at all.
        PreparedEngine p (order, 48000.0, 1, order == 13);
        auto& e = p.engine;
        const float a = order == 11 ? 0.25f : 0.68359375f;
        const std::vector<float> silence ((size_t) e.hopSize, 0.0f);
        // The low band's first frame activates it and takes the snapshot whole.
        feedHop (e, silence, 1);

        e.target.heat = 1.0f;
        e.target.density = 0.0f;
        e.target.mix = 0.2f;
        e.target.tone = 2;
        e.target.root = 7;
        e.target.mask = 0;
        e.target.mutelo = true;
        e.target.lo = 5.0f;          // held to 10 Hz
        e.target.hi = 30000.0f;      // held to 22 kHz

        // The mute fade follows its recurrence past the frame where the key
        // fade would have snapped: it is never snapped.
        float heat = 0.5f, density = 0.5f, mix = 1.0f, muteLow = 0.0f;
        for (int frame = 1; frame <= 60; ++frame)
        {
            feedHop (e, silence, 1);
            heat += (1.0f - heat) * a;
            density += (0.0f - density) * a;
            mix += (0.2f - mix) * a;
            muteLow += (1.0f - muteLow) * a;
            ASSERT_FLOAT_EQ (e.current.heat, heat) << frame;
            ASSERT_FLOAT_EQ (e.current.density, density) << frame;
            ASSERT_FLOAT_EQ (e.current.mix, mix) << frame;
            ASSERT_FLOAT_EQ (e.muteLowFade, muteLow) << frame;
            ASSERT_EQ (e.muteHighFade, 0.0f);
            // Discrete values switch at once; an empty mask becomes C alone.
            ASSERT_EQ (e.current.tone, 2);
            ASSERT_EQ (e.current.root, 7);
            ASSERT_EQ (e.current.mask, 1);
        }

        EXPECT_NEAR (e.range.logLow, std::log2 (10.0f), 1e-4f);
        EXPECT_NEAR (e.range.logHigh, std::log2 (22000.0f), 1e-4f);
    }
}

TEST (FrameSmoothing, KeyFadeRisesAndSnapsAtBothEnds)
{
    PreparedEngine p (11, 48000.0, 1, false);
    auto& e = p.engine;
    const std::vector<float> silence ((size_t) e.hopSize, 0.0f);

    e.target.key = true;
    const float rising[] { 0.25f, 0.4375f, 0.578125f, 0.68359375f };
    for (float expected : rising)
    {
        feedHop (e, silence, 1);
        EXPECT_FLOAT_EQ (e.keyFade, expected);
    }
    int frames = 4;
    while (e.keyFade < 1.0f && frames < 100)
    {
        feedHop (e, silence, 1);
        ++frames;
        if (e.keyFade < 1.0f)
        {
            ASSERT_LE (e.keyFade, 0.9999f);
        }
    }
    EXPECT_EQ (frames, 33);

    e.target.key = false;
    frames = 0;
    while (e.keyFade > 0.0f && frames < 100)
    {
        feedHop (e, silence, 1);
        ++frames;
        if (e.keyFade > 0.0f)
        {
            ASSERT_GE (e.keyFade, 0.0001f);
        }
    }
    EXPECT_EQ (frames, 33);
}

TEST (FrameSmoothing, RangeCurvesFollowOnlyWhileTheKeyFadeIsUp)
{
    PreparedEngine p (11, 48000.0, 1, false);
    auto& e = p.engine;
    const std::vector<float> silence ((size_t) e.hopSize, 0.0f);

    feedHop (e, silence, 1);
    EXPECT_EQ (e.range.curveLogLow, -100.0f);   // key off: never computed

    e.target.key = true;
    e.target.lo = 200.0f;
    e.target.hi = 2000.0f;
    for (int i = 0; i < 80; ++i)
        feedHop (e, silence, 1);
    EXPECT_NEAR (e.range.curveLogLow, std::log2 (200.0f), 0.002f);
    EXPECT_NEAR (e.range.curveLogHigh, std::log2 (2000.0f), 0.002f);
    // Bin 43 is about 1 kHz: inside the range.
    EXPECT_GT (e.range.inRange[43], 0.99f);
    EXPECT_GT (e.range.highPane[400], 0.99f);
}

//==============================================================================
TEST (FrameHandOver, TheTwoEnginesShareEveryBinOfTheCrossover)
{
    // Key mode in a container: once the low band's fade has settled at 1 the
    // full band keeps 1 - crossover and the low band crossover.
    KeyTracker tracker;
    SpectralEngine full (11), low (13);
    full.target.key = low.target.key = true;
    full.prepare (48000.0, 1, &tracker);
    low.prepare (48000.0, 1, &tracker);

    const std::vector<float> silence (2048, 0.0f);
    for (int i = 0; i < 12; ++i)
    {
        feedHop (low, silence, 1);
        feedHop (full, silence, 1);
    }
    ASSERT_EQ (tracker.lowKeyFade, 1.0f);
    EXPECT_TRUE (full.frame.lowBandInForce);
    EXPECT_TRUE (low.frame.weightedByCrossover);

    // Full-band bin k and low-band bin 4k are the same frequency.
    for (int k = 0; k < full.numBins; ++k)
        ASSERT_NEAR (full.share.upperWeight[(size_t) k] + low.share.upperWeight[(size_t) (4 * k)], 1.0f, 1e-6f) << k;
    EXPECT_EQ (full.share.upperWeight[10], 0.0f);     // 234 Hz: the low band's
    EXPECT_EQ (full.share.upperWeight[30], 1.0f);     // 703 Hz: the full band's

    // During the fade-in the shares still add up to 1.
    tracker.lowKeyFade = 0.3f;
    feedHop (full, std::vector<float> (512, 0.0f), 1);
    EXPECT_FLOAT_EQ (full.share.upperWeight[10], 0.7f);
    EXPECT_EQ (full.share.upperWeight[30], 1.0f);

    // With the low band out of force the full band's weights are not touched.
    const auto kept = full.share.upperWeight;
    tracker.lowKeyFade = 0.0f;
    feedHop (full, std::vector<float> (512, 0.0f), 1);
    EXPECT_FALSE (full.frame.lowBandInForce);
    EXPECT_FALSE (full.frame.weightedByCrossover);
    EXPECT_EQ (full.share.upperWeight, kept);
}

TEST (FrameHandOver, InputEnergyCountsOnlyTheShareTheEngineKeeps)
{
    // A 300 Hz sine lies wholly in the low band's share.
    PreparedEngine p (11, 48000.0, 1, true);
    auto& e = p.engine;
    for (int h = 0; h < 6; ++h)
    {
        p.tracker.lowKeyFade = h < 3 ? 0.0f : 1.0f;
        const auto hop = sineHop (e, 13, 0.5f, h);   // bin 13 = 304.7 Hz
        float energy = 0.0f;
        for (float x : hop)
            energy += x * x;

        feedHop (e, hop, 1);
        const float written = e.levelMatch.inputEnergyRing[(size_t) ((e.levelMatch.inputEnergyIndex + 3) % 4)];
        if (h < 3)
            EXPECT_FLOAT_EQ (written, energy) << h;
        else
            EXPECT_LT (written, energy * 1e-6f) << h;
    }
}

//==============================================================================
TEST (FrameConstants, FollowHeatDensityToneAndKey)
{
    struct Case { float heat, density; int tone; bool key; float D, chorusAmount, third, fifth; };
    const auto L1 = 1.0f;   // smoothstep (0.55, 1, 1)
    const Case cases[] {
        { 0.0f, 0.0f, 0, false, 0.0f, 0.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 0, false, 1.0f, 0.45f + 0.15f * L1, 0.0f, 0.0f },
        { 0.2f, 0.3f, 0, false, 0.3f, 0.5f * 0.45f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1, false, 1.0f, 0.0f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 2, true, 0.5f, 0.0f, 0.24f, 0.3f },   // key mode holds D at 0.5
        { 0.5f, 0.0f, 0, true, 0.5f, 0.45f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "heat " << c.heat << " density " << c.density << " tone " << c.tone);
        PreparedEngine p (11, 48000.0, 1, false);
        auto& e = p.engine;
        e.target.heat = c.heat;
        e.target.density = c.density;
        e.target.tone = c.tone;
        e.target.key = c.key;
        e.prepare (48000.0, 1, &p.tracker);   // starts at the snapshot: no glide
        feedHop (e, std::vector<float> (512, 0.0f), 1);

        const auto& f = e.frame;
        EXPECT_FLOAT_EQ (f.D, c.D);
        EXPECT_FLOAT_EQ (f.R, 0.35f + 2.4f * c.D * std::sqrt (c.D));
        EXPECT_NEAR (f.chorusAmount, c.chorusAmount, 1e-6f);
        EXPECT_NEAR (f.thirdLevel, c.third, 1e-6f);
        EXPECT_NEAR (f.fifthLevel, c.fifth, 1e-6f);
        EXPECT_EQ (f.harmonyOn, c.third > 0.0f || c.fifth > 0.0f);
        EXPECT_FLOAT_EQ (f.dt, 512.0f / 48000.0f);
        EXPECT_NEAR (f.ceilingFactor, 2.1135f, 1e-4f);
        EXPECT_FLOAT_EQ (f.ownedBinExponent, c.key ? 1.1f : 0.0f);

        // Unit-energy layer weights, peaking at layer 3D (fine) and 1.5D (coarse).
        float fine = 0.0f, coarse = 0.0f;
        for (int m = 0; m < 4; ++m)
        {
            fine += f.fieldWeights[(size_t) m] * f.fieldWeights[(size_t) m];
            coarse += f.coarseFieldWeights[(size_t) m] * f.coarseFieldWeights[(size_t) m];
        }
        EXPECT_NEAR (fine, 1.0f, 1e-5f);
        EXPECT_NEAR (coarse, 1.0f, 1e-5f);
        const float top = *std::max_element (f.fieldWeights.begin(), f.fieldWeights.end());
        EXPECT_FLOAT_EQ (f.fieldWeights[(size_t) std::lround (3.0f * c.D)], top);
    }
}

//==============================================================================
TEST (FrameAnalysis, SilenceReadsAsTheFloorEverywhere)
{
    PreparedEngine p (11, 48000.0, 2, false);
    auto& e = p.engine;
    feedHop (e, std::vector<float> (512, 0.0f), 2);

    EXPECT_EQ (e.analysis.inputLevel, 0.0f);
    EXPECT_EQ (e.analysis.onset, 0.0f);
    for (int j = 0; j < SpectralEngine::numBands; ++j)
        EXPECT_NEAR (e.bandLevels[(size_t) j].load(), -120.0f + e.tables.bandTilt[(size_t) j], 1e-3f) << j;
    EXPECT_EQ (e.channels[0].analysis.meanMagnitude[500], 0.0f);
}

TEST (FrameAnalysis, LocalMeanAndInputLevelOfASine)
{
    PreparedEngine p (11, 48000.0, 1, false);
    auto& e = p.engine;
    for (int h = 0; h < 6; ++h)
        feedHop (e, sineHop (e, 100, 1.0f, h), 1);

    const auto& ch = e.channels[0];
    // A Hann-windowed sine on bin 100: 512 there, 256 either side.
    EXPECT_NEAR (ch.analysis.magnitude[100], 512.0f, 0.05f);
    EXPECT_NEAR (ch.analysis.magnitude[99], 256.0f, 0.05f);
    // Window of bin 100: 100 ± (100/12 + 2) = 90..110, 21 bins.
    EXPECT_NEAR (ch.analysis.meanMagnitude[100], 1024.0f / 21.0f, 0.01f);
    // Bin 120 sees bins 108..132: only 99..101 of the sine are out of it.
    EXPECT_LT (ch.analysis.meanMagnitude[120], 0.01f);

    // P = 1.5 × 512² on one channel: 10 log10 (P / 2048) ≈ 19.86 dB, far above -15 dB.
    EXPECT_EQ (e.analysis.inputLevel, 1.0f);
    // A sine 50 dB down reads (10 log10 (1.5 × 512² × 1e-5 / 2048) + 55) / 40.
    PreparedEngine q (11, 48000.0, 1, false);
    for (int h = 0; h < 6; ++h)
        feedHop (q.engine, sineHop (q.engine, 100, 0.0031622776f, h), 1);
    const float expected = (10.0f * std::log10 (1.5f * 512.0f * 512.0f * 1e-5f / 2048.0f) + 55.0f) / 40.0f;
    EXPECT_NEAR (q.engine.analysis.inputLevel, expected, 1e-3f);
}

TEST (FrameAnalysis, OnsetOfAStepThenTheHoldDecays)
{
    for (int order : { 11, 13 })
    {
        SCOPED_TRACE (order);
        PreparedEngine p (order, 48000.0, 1, true);
        auto& e = p.engine;
        const int bin = order == 11 ? 20 : 80;

        for (int h = 0; h < 3; ++h)
            feedHop (e, std::vector<float> ((size_t) e.hopSize, 0.0f), 1);
        EXPECT_EQ (e.analysis.onset, 0.0f);

        feedHop (e, sineHop (e, bin, 0.8f, 3), 1);
        EXPECT_EQ (e.analysis.onset, 1.0f);
        EXPECT_EQ (e.analysis.onsetHold, 1.0f);

        // Once the frame is full of the steady sine there is no more flux.
        int h = 4;
        for (; h < 10; ++h)
            feedHop (e, sineHop (e, bin, 0.8f, h), 1);
        ASSERT_EQ (e.analysis.onset, 0.0f);
        for (int n = 0; n < 5; ++n, ++h)
        {
            const float before = e.analysis.onsetHold;
            feedHop (e, sineHop (e, bin, 0.8f, h), 1);
            EXPECT_EQ (e.analysis.onset, 0.0f);
            EXPECT_FLOAT_EQ (e.analysis.onsetHold, 0.62f * before);
        }
    }
}

//==============================================================================
TEST (OutputWetAmount, HeatKeyAndMixSetTheWetPart)
{
    struct Case { float heat, mix; bool key; float V; };
    const Case cases[] {
        { 0.0f, 1.0f, false, 0.0f },
        { 0.05f, 1.0f, false, 0.4f },    // below 0.125 the wet part fades with heat
        { 0.5f, 0.5f, false, 0.5f },
        { 0.0f, 1.0f, true, 1.0f },      // key mode: always full
        { 0.05f, 0.25f, true, 0.25f },
        { 1.0f, 0.0f, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "heat " << c.heat << " mix " << c.mix << " key " << c.key);
        PreparedEngine p (11, 48000.0, 1, false);
        auto& e = p.engine;
        e.target.heat = c.heat;
        e.target.mix = c.mix;
        e.target.key = c.key;
        e.prepare (48000.0, 1, &p.tracker);
        feedHop (e, std::vector<float> (512, 0.0f), 1);   // silence: no onset

        EXPECT_FLOAT_EQ (e.frame.wetProminent, c.V);
        EXPECT_FLOAT_EQ (e.frame.wetOther, c.V);
        if (c.V == 0.0f)
        {
            EXPECT_EQ (e.levelMatch.outputGain, 1.0f);
        }
    }
}

TEST (OutputWetAmount, TransientsDuckTheWetPartAndItRecovers)
{
    for (bool key : { false, true })
    {
        SCOPED_TRACE (key);
        PreparedEngine p (11, 48000.0, 1, key);
        auto& e = p.engine;
        for (int h = 0; h < 3; ++h)
            feedHop (e, std::vector<float> (512, 0.0f), 1);

        // A drum hit: the held onset is 1, the wet part drops to 15 %
        // (in key mode only outside the prominent moved partials).
        feedHop (e, sineHop (e, 30, 0.9f, 3), 1);
        ASSERT_EQ (e.analysis.onsetHold, 1.0f);
        EXPECT_NEAR (e.frame.wetOther, 0.15f, 1e-6f);
        EXPECT_NEAR (e.frame.wetProminent, key ? 1.0f : 0.15f, 1e-6f);

        for (int h = 4; h < 24; ++h)
        {
            feedHop (e, sineHop (e, 30, 0.9f, h), 1);
            EXPECT_NEAR (e.frame.wetOther, 1.0f - 0.85f * e.analysis.onsetHold, 1e-6f);
        }
        EXPECT_GT (e.frame.wetOther, 0.99f);
    }
}

TEST (OutputLevelMatch, WetGainIsHeldWithinTwelveDecibels)
{
    // The wet part 30 dB below (and above) the input it replaces.
    for (float wetLevel : { 0.031622777f, 31.622777f })
    {
        SCOPED_TRACE (wetLevel);
        PreparedEngine p (11, 48000.0, 1, false);
        auto& e = p.engine;
        e.target.heat = 1.0f;
        e.prepare (48000.0, 1, &p.tracker);

        auto& X = e.analysis.spectrum[0];
        auto& S = e.synthesis.outSpectrum[0];
        float P = 0.0f;
        for (int k = 1; k < 200; ++k)
        {
            X[(size_t) k] = { std::cos (0.1f * k), std::sin (0.3f * k) };
            S[(size_t) k] = X[(size_t) k] * wetLevel;
            P += std::norm (X[(size_t) k]);
        }

        for (int frame = 0; frame < 60; ++frame)
        {
            e.computeFrameContext (1);
            e.frame.P = P;
            e.measureOutputEnergy (0);
            e.outputStage (1);
        }
        EXPECT_NEAR (e.levelMatch.wetGain, wetLevel < 1.0f ? 4.0f : 0.25f, 1e-4f);
    }
}

TEST (OutputLevelMatch, OneFrameStepsBothGainsByTheEnginesFactorsWithinTheirClamps)
{
    // From gains of 1 and empty smoothers, one output stage of a mono engine
    // at heat 1, mix 1 and no onset. The wet match sqrt(Ein / Eout) is held to
    // 0.25..4 and smoothed by 0.3 (low band 0.76); the energies are smoothed
    // by 0.12 (0.4) and the output gain sqrt(inSmooth / outSmooth), held to
    // 0.5..2.5, by 0.2 (0.59).
    const struct { int order; float inOverOut, wetGain; float energyIn, energyOut, smoothing, outputGain; } cases[] {
        { 11, 4.0f, 1.3f, 2.25f, 1.0f, 0.12f, 1.1f },         // match 2, output gain target 1.5
        { 11, 100.0f, 1.9f, 16.0f, 1.0f, 0.12f, 1.3f },       // 10 held to 4; 4 held to 2.5
        { 11, 0.01f, 0.775f, 0.04f, 1.0f, 0.12f, 0.9f },      // 0.1 held to 0.25; 0.2 held to 0.5
        { 13, 4.0f, 1.76f, 2.25f, 1.0f, 0.4f, 1.295f },
        { 13, 100.0f, 3.28f, 16.0f, 1.0f, 0.4f, 1.885f },
        { 13, 0.01f, 0.43f, 0.04f, 1.0f, 0.4f, 0.705f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << c.order << " ratio " << c.inOverOut << " / " << c.energyIn);
        PreparedEngine p (c.order, 48000.0, 1);
        auto& e = p.engine;
        e.current.heat = 1.0f;
        e.current.mix = 1.0f;
        e.keyFade = 0.0f;
        e.computeFrameContext (1);
        // The wet match: Ein is P outside the crossover (Pu in the low band,
        // which always weighs by it).
        e.frame.weightedByCrossover = e.isLowBand;
        e.frame.P = e.frame.Pu = c.inOverOut;
        e.frame.outputEnergy = 1.0f;

        // The output gain: the input energy of every recent hop, and the
        // next hop's samples (moved to the front by the stage) with the
        // given total energy. The spectra are zero, so the mix adds nothing.
        e.levelMatch.inputEnergyRing.fill (c.energyIn);
        auto& acc = e.channels[0].outputAccumulator;
        std::fill (acc.begin(), acc.end(), 0.0f);
        const float sample = std::sqrt (c.energyOut / (float) e.hopSize);
        std::fill (acc.begin() + e.hopSize, acc.begin() + 2 * e.hopSize, sample);

        e.outputStage (1);

        EXPECT_NEAR (e.levelMatch.wetGain, c.wetGain, 1e-5f);
        EXPECT_NEAR (e.levelMatch.inputEnergySmooth, c.smoothing * c.energyIn, 1e-5f * c.energyIn);
        EXPECT_NEAR (e.levelMatch.outputEnergySmooth, c.smoothing * c.energyOut, 1e-4f * c.energyOut);
        EXPECT_NEAR (e.levelMatch.outputGain, c.outputGain, 1e-4f);
    }
}
