// Texture and resynthesis stages of the spectral engine, at unit level: the
// frame quantities and stage inputs are filled by hand on a prepared engine.

#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;
using namespace lumeth::dsp::stagetest;

namespace
{
    // Double precision keeps the sine argument accurate over the length of a frame; the value is
    // narrowed to float only after std::sin.
    constexpr double twoPiD = 6.283185307179586;

    // The analysis spectrum of a sine at `bins` bins (fractional), taken from
    // the frame that starts at sample `start`, as the analysis computes it.
    void analyseSine (SpectralEngine& e, int c, double bins, int start)
    {
        const int n = e.fftSize;
        float* buffer = e.scratch.fftBuffer.data();
        // The sine index is start + j while the window index is j alone, so a later frame
        // continues the same sine under an unmoved window. The phase between two frames then
        // advances by 2 pi * bins * hop / n, which is what the vocoder measures.
        for (int j = 0; j < n; ++j)
            buffer[j] = e.tables.window[(size_t) j] * (float) std::sin (twoPiD * bins * (start + j) / n + 0.3);
        // The transform works in place on 2n floats: n windowed samples go in, and interleaved
        // real and imaginary parts come out. The upper half is cleared because the scratch buffer
        // is reused between calls.
        std::fill (buffer + n, buffer + 2 * n, 0.0f);
        e.fft.forwardReal (buffer);
        for (int k = 0; k < e.numBins; ++k)
            e.analysis.spectrum[(size_t) c][(size_t) k] = { buffer[2 * k], buffer[2 * k + 1] };
    }

    // Phase vocoder to placement, in the order of a frame, with the key
    // fitting of the engine in between.
    void resynthesise (SpectralEngine& e, int c)
    {
        // The order matters: computeChorusShifts needs the trueFrequency written by the vocoder,
        // and advanceSynthesisPhases and placeBins both move bins by keyFit.shiftBins, so they
        // come last.
        e.phaseVocoder (c);
        e.computeTexture (c);
        e.fitKeys (c);
        e.computeChorusShifts (c);
        e.advanceSynthesisPhases (c);
        e.placeBins (c);
    }
}

//==============================================================================
TEST (TextureResynthesis, HeatZeroKeyOffPlacesEveryBinWhereItWas)
{
    const struct { int order; double rate; int channels; int tone; } cases[] {
        { 11, 48000.0, 2, haze }, { 11, 44100.0, 1, prism }, { 11, 96000.0, 2, pool },
        { 13, 48000.0, 2, haze }, { 13, 44100.0, 1, pool },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " rate " << t.rate << " tone " << t.tone);
        PreparedEngine p (t.order, t.rate, t.channels);
        auto& e = p.engine;
        Noise noise;

        // The key argument is left at its default here, which is key off. Heat 0 alone has to
        // silence the texture, whatever the tone and the noise in the fields.
        setFrame (e, 0.0f, 0.7f, t.tone, t.channels);
        e.modulation.transientEnvelope = 1.0f;   // a fresh pool transient: still no texture at heat 0
        for (auto& v : e.modulation.sharedFieldBins)
            v = noise.next();

        // The second frame meets previous phases left by the first, so its measured frequencies
        // lie off the bin centres. The shifts must still be zero, and nothing may build up from
        // frame to frame.
        for (int frameIndex = 0; frameIndex < 2; ++frameIndex)
        {
            for (int c = 0; c < t.channels; ++c)
            {
                for (auto& x : e.analysis.spectrum[(size_t) c])
                    x = noise.nextComplex();
                for (auto& v : e.modulation.channelFieldBins[(size_t) c])
                    v = noise.next();
                // Magnitudes come from the spectrum, so they are measured again after each refill
                // and before any stage that reads them.
                measureMagnitudes (e, c);

                resynthesise (e, c);

                // The comparison with the input is exact, not within a tolerance: an unmoved bin
                // must not pick up even a rounding error from a gain, a rotation or a split
                // between neighbours.
                const auto& X = e.analysis.spectrum[(size_t) c];
                const auto& out = e.synthesis.outSpectrum[(size_t) c];
                const int B = e.binLimit;

                // Every bin lands on itself; bin B - 1 sits on the linear
                // splat's bound and is dropped like any bin moved there.
                for (int k = 0; k < B - 1; ++k)
                    ASSERT_EQ (out[(size_t) k], X[(size_t) k]) << "bin " << k;
                // Nothing may be left above the bound either, including the previous frame's
                // output, so this range must read exactly zero.
                for (int k = B - 1; k < e.numBins; ++k)
                    ASSERT_EQ (out[(size_t) k], Complex {}) << "bin " << k;

                for (int k = 0; k < e.numBins; ++k)
                {
                    // Exact zeros matter most for the accumulator: it carries over between frames,
                    // so a tiny shift would grow into a lasting phase rotation.
                    ASSERT_EQ (e.synthesis.textureCents[(size_t) k], 0.0f);
                    ASSERT_EQ (e.keyFit.shiftBins[(size_t) k], 0.0f);
                    ASSERT_EQ (e.channels[(size_t) c].synthesis.phaseAccumulator[(size_t) k], 0.0f);
                }
            }
        }
    }
}

TEST (TextureResynthesis, PhaseVocoderMeasuresTheTrueFrequency)
{
    const struct { int order; int bin; double offset; } cases[] {
        { 11, 100, 0.0 }, { 11, 100, 0.5 }, { 11, 37, -0.3 }, { 11, 900, 0.5 },
        { 13, 60, 0.0 }, { 13, 60, 0.5 }, { 13, 150, 0.25 },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " bin " << t.bin << " offset " << t.offset);
        PreparedEngine p (t.order, 48000.0, 1);
        auto& e = p.engine;
        const double bins = t.bin + t.offset;

        // The first call only stores the phases as history; the frequency is valid after the
        // second, one hop later. At order 11 one bin of offset is a quarter turn per hop: for bin
        // 100 and offset 0.5, the centre advances 25 whole turns, the excess phase is 0.785 rad,
        // and 0.785 / 1.571 gives 0.5 bins, so 100.5.
        analyseSine (e, 0, bins, 0);
        e.phaseVocoder (0);
        analyseSine (e, 0, bins, e.hopSize);
        e.phaseVocoder (0);

        EXPECT_NEAR (e.channels[0].analysis.trueFrequency[(size_t) t.bin], bins, 2e-3);
    }
}

TEST (TextureResynthesis, PhaseVocoderHoldsFrequencyWithinOneBin)
{
    PreparedEngine p (11, 48000.0, 1);
    auto& e = p.engine;
    auto& X = e.analysis.spectrum[0];

    // Phase steps that would read as 1.9 bins above and below the centre.
    for (const float jump : { 3.0f, -3.0f, 0.0f })
    {
        SCOPED_TRACE (jump);
        // Each call replaces the stored phases, so they are reset for every jump; otherwise the
        // second jump would be measured from the first one's phase.
        std::fill (e.channels[0].analysis.previousPhase.begin(), e.channels[0].analysis.previousPhase.end(), 0.0f);
        const int k = 301;   // centre advance of a quarter turn per hop
        // 301 quarter turns are 75 whole turns and one quarter, hence the 1.5708. For a jump of
        // 3.0 the phase 4.571 wraps to -1.712, and only after taking off the centre advance and
        // wrapping again does the 3.0 reappear.
        X[(size_t) k] = std::polar (1.0f, wrapPhase (1.5707964f + jump));
        e.phaseVocoder (0);

        // 3.0 / 1.5708 is 1.91 bins, held to 1, so the three jumps expect 302, 300 and 301.
        const float expected = (float) k + std::clamp (jump / 1.5707964f, -1.0f, 1.0f);
        EXPECT_NEAR (e.channels[0].analysis.trueFrequency[(size_t) k], expected, 1e-4f);
    }

    // A zero bin reads phase 0.
    X[7] = {};
    // The history is set to a nonzero value first, so that the 0 read below can only have been
    // written by this call.
    e.channels[0].analysis.previousPhase[7] = 0.5f;
    e.phaseVocoder (0);
    EXPECT_EQ (e.channels[0].analysis.previousPhase[7], 0.0f);
}

TEST (TextureResynthesis, PrismPullsTheChannelsApartAboveTheLowFade)
{
    PreparedEngine p (11, 48000.0, 2);
    auto& e = p.engine;
    setFrame (e, 1.0f, 0.5f, prism, 2);
    std::fill (e.modulation.channelFieldBins[1].begin(), e.modulation.channelFieldBins[1].end(), 0.8f);

    e.computeTexture (0);
    // This has to be a copy: the call for channel 1 writes its cents into the same buffer.
    const auto up = e.synthesis.textureCents;
    e.computeTexture (1);
    const auto down = e.synthesis.textureCents;

    // Fields at 0 in channel 0: only the split, Sd (7.5 lambda + 2.5) cents.
    const int k = 400;   // 9.4 kHz
    // The split grows with the log position, from 2.5 Sd at position 0 to 10 Sd at position 1.
    const float split = e.frame.Sd * (7.5f * e.tables.logPosition[(size_t) k] + 2.5f);
    EXPECT_NEAR (up[(size_t) k], split, 1e-4f);
    // Channel 1 is split the other way, and its field of 0.8 adds a texture of its own, so only
    // the sign and a minimum distance are checked.
    EXPECT_LT (down[(size_t) k], -split * 0.5f);
    EXPECT_EQ (up[3], 0.0f);   // 70 Hz: below the low fade
    EXPECT_EQ (down[3], 0.0f);

    // The published field source is channel 0's texture, not channel 1's.
    EXPECT_EQ (e.synthesis.channel0Texture[(size_t) k], 0.0f);
    // Channel 0 has nonzero cents but a zero texture, so the split is not part of the stored
    // texture. The nonzero value here shows that channel 1 did have a texture that could have
    // overwritten the published one.
    EXPECT_NE (e.channels[1].synthesis.texture[(size_t) k], 0.0f);
}

TEST (TextureResynthesis, ChorusVoicesSitBelowAndAboveTheMovedPartial)
{
    PreparedEngine p (11, 48000.0, 2);
    auto& e = p.engine;
    auto& ch = e.channels[0];
    setFrame (e, 0.8f, 0.5f, haze, 2);
    const float depth = e.frame.chorusDepth;

    // Bins 50..70 owned by the peak at 60, moved by 30 cents; the rest unowned.
    for (int k = 1; k < e.binLimit; ++k)
    {
        e.keyFit.owner[(size_t) k] = (k >= 50 && k <= 70) ? 60 : -1;
        // 30 cents is a ratio of 1.01748, so the owner at 60.2 bins moves to about 61.25. The 0.01
        // on unowned bins is a decoy that must not reach their voices.
        ch.keyFit.shiftRatio[(size_t) k] = k >= 50 && k <= 70 ? std::exp2 (30.0f / 1200.0f) - 1.0f : 0.01f;
        ch.analysis.trueFrequency[(size_t) k] = (float) k + 0.2f;
        // A different shift in every bin shows that an unowned bin falls back to its own value and
        // not to a neighbour's.
        e.keyFit.shiftBins[(size_t) k] = 0.37f * (float) k;
    }

    // The voices drift with time, so the bounds are checked at several moments; they must hold at
    // each of them.
    for (const float time : { 0.0f, 1.3f, 17.0f, 420.5f })
    {
        e.modulation.chorusTime = time;
        e.computeChorusShifts (0);

        for (int k = 1; k < e.binLimit; ++k)
        {
            const float a = e.synthesis.chorusShift[0][(size_t) k], b = e.synthesis.chorusShift[1][(size_t) k];
            if (e.keyFit.owner[(size_t) k] < 0)
            {
                ASSERT_EQ (a, e.keyFit.shiftBins[(size_t) k]);
                ASSERT_EQ (b, e.keyFit.shiftBins[(size_t) k]);
                continue;
            }

            // Cents of each voice relative to the moved owner.
            const float f = ch.analysis.trueFrequency[60];
            const float moved = f * (1.0f + ch.keyFit.shiftRatio[(size_t) k]);
            // A voice shift counts in bins from the unmoved frequency, while the depth is in cents
            // from the moved one. A voice 10 cents below 61.25 sits at 60.90, so its shift is
            // about +0.70: positive, although the voice lies below the partial.
            const float centsA = 1200.0f * std::log2 ((f + a) / moved);
            const float centsB = 1200.0f * std::log2 ((f + b) / moved);
            // Voice A stays between half the depth and the full depth below, voice B the same
            // above, so the two never meet or cross the partial.
            ASSERT_LE (centsA, -0.5f * depth + 1e-3f);
            ASSERT_GE (centsA, -depth - 1e-3f);
            ASSERT_GE (centsB, 0.5f * depth - 1e-3f);
            ASSERT_LE (centsB, depth + 1e-3f);
        }
    }
}

TEST (TextureResynthesis, PeakRegionsShareTheirPeaksPhase)
{
    PreparedEngine p (11, 48000.0, 1);
    auto& e = p.engine;
    auto& ch = e.channels[0];
    setFrame (e, 0.5f, 0.5f, prism, 1);

    // Peaks at 100 (region 1..150) and 200 (151..300); the rest unowned.
    e.keyFit.peaks = { 100, 200 };
    for (int k = 1; k < e.binLimit; ++k)
    {
        e.keyFit.owner[(size_t) k] = k <= 150 ? 100 : (k <= 300 ? 200 : -1);
        e.keyFit.shiftBins[(size_t) k] = k <= 150 ? 0.5f : (k <= 300 ? -0.25f : 0.1f);
        // Every bin starts with a different phase, so equal phases afterwards can only come from
        // the peak.
        ch.synthesis.phaseAccumulator[(size_t) k] = 0.01f * (float) k;
    }

    e.advanceSynthesisPhases (0);

    // A shift of one bin turns the phase by 1.5708 rad per hop at this order. Peak 100 goes from
    // 1.0 to 1.785, peak 200 from 2.0 to 1.607.
    const float peakA = wrapPhase (1.0f + 0.5f * 1.5707964f);
    const float peakB = wrapPhase (2.0f - 0.25f * 1.5707964f);
    EXPECT_FLOAT_EQ (ch.synthesis.phaseAccumulator[100], peakA);
    EXPECT_FLOAT_EQ (ch.synthesis.phaseAccumulator[200], peakB);
    // Equality is exact because the region takes over the peak's phase. Advancing each bin by the
    // same step would keep the differing start phases.
    for (int k = 1; k <= 150; ++k)
        ASSERT_EQ (ch.synthesis.phaseAccumulator[(size_t) k], ch.synthesis.phaseAccumulator[100]);
    for (int k = 151; k <= 300; ++k)
        ASSERT_EQ (ch.synthesis.phaseAccumulator[(size_t) k], ch.synthesis.phaseAccumulator[200]);
    // An unowned bin advances from its own phase by its own shift: 5.0 + 0.157 = 5.157, which
    // wraps to -1.126.
    EXPECT_FLOAT_EQ (ch.synthesis.phaseAccumulator[500], wrapPhase (5.0f + 0.1f * 1.5707964f));
}

TEST (TextureResynthesis, VoiceGainsFollowTheChannelLayout)
{
    // In mono both voices have gain 0.9. In stereo the gains 1.2 and 0.6 swap between the
    // channels, so each voice leans to one side while the two gains of a channel still add up to
    // 1.8.
    const struct { int channels, channel; float gA, gB; } cases[] {
        { 1, 0, 0.9f, 0.9f }, { 2, 0, 1.2f, 0.6f }, { 2, 1, 0.6f, 1.2f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << t.channels << " channels, channel " << t.channel);
        PreparedEngine p (11, 48000.0, t.channels);
        auto& e = p.engine;
        const int c = t.channel;
        setFrame (e, 1.0f, 1.0f, haze, t.channels, true);
        // Set after setFrame, so that the third and fifth are placed whatever setFrame chose.
        e.frame.harmonyOn = true;
        const float amount = e.frame.chorusAmount;

        // One peak bin at 300 (6.6 kHz, no low fade), owning itself.
        clearPlacementInputs (e, c);
        const int k = 300;
        const Complex x { 0.6f, -0.8f };
        e.analysis.spectrum[(size_t) c][(size_t) k] = x;
        measureMagnitudes (e, c);
        e.keyFit.peaks = { k };
        e.keyFit.owner[(size_t) k] = k;
        // Whole and distinct shifts put each voice on a bin of its own with no split between
        // neighbours: 290 and 310 for the chorus, 320 and 330 for the harmony.
        e.synthesis.chorusShift[0][(size_t) k] = -10.0f;
        e.synthesis.chorusShift[1][(size_t) k] = 10.0f;
        e.keyFit.thirdLevel[(size_t) k] = 0.5f;
        e.keyFit.fifthLevel[(size_t) k] = 0.25f;
        e.keyFit.thirdShift[(size_t) k] = 20.0f;
        e.keyFit.fifthShift[(size_t) k] = 30.0f;

        e.placeBins (c);

        const auto& out = e.synthesis.outSpectrum[(size_t) c];
        // The harmony voices go to a separate spectrum and are scaled by their level, not by the
        // chorus amount. In channel 0 of a stereo pair the third arrives as 1.2 * 0.5 = 0.6 x and
        // the fifth as 0.6 * 0.25 = 0.15 x.
        const auto& harmony = e.channels[(size_t) c].synthesis.harmonySpectrum;
        const auto near = [] (Complex a, Complex b) { return std::abs (a - b) < 1e-6f; };
        EXPECT_TRUE (near (out[(size_t) k], x));
        EXPECT_TRUE (near (out[(size_t) k - 10], x * (t.gA * amount)));
        EXPECT_TRUE (near (out[(size_t) k + 10], x * (t.gB * amount)));
        EXPECT_TRUE (near (harmony[(size_t) k + 20], x * (t.gA * 0.5f)));
        EXPECT_TRUE (near (harmony[(size_t) k + 30], x * (t.gB * 0.25f)));
    }
}

TEST (TextureResynthesis, PlacementStaysInsideTheSplatBounds)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Landing { int bin; float weight; };
    // The linear splat accepts targets from 1 up to, but not including, binLimit - 1, which is
    // 1023 at order 11: 1022.75 puts 0.25 on bin 1022 and 0.75 on 1023, while 1023.0 is dropped.
    // The nearest mode rounds halves up and then needs a bin from 1 to 1022, so 0.5 lands on 1 and
    // 1022.5 is dropped. NaN, infinities and 3.0e9, which exceeds a 32-bit int, must be rejected
    // before any conversion to an index.
    const struct { int order; int bin; float shift; bool nearest; std::vector<Landing> lands; } cases[] {
        { 11, 1000, 22.5f, false, { { 1022, 0.5f }, { 1023, 0.5f } } },
        { 11, 1000, 22.75f, false, { { 1022, 0.25f }, { 1023, 0.75f } } },
        { 11, 1000, 23.0f, false, {} },
        { 11, 1000, 400.0f, false, {} },
        { 11, 1000, -999.0f, false, { { 1, 1.0f } } },
        { 11, 1000, -999.5f, false, {} },
        { 11, 1000, nan, false, {} },
        { 11, 1000, inf, false, {} },
        { 11, 1000, -inf, false, {} },
        { 11, 1000, 21.5f, true, { { 1022, 1.0f } } },
        { 11, 1000, 22.5f, true, {} },
        { 11, 1000, -999.5f, true, { { 1, 1.0f } } },
        { 11, 1000, 3.0e9f, true, {} },
        { 11, 1000, nan, true, {} },
        { 13, 100, 69.5f, false, { { 169, 0.5f }, { 170, 0.5f } } },   // 48 kHz: binLimit 171
        { 13, 100, 70.0f, false, {} },
        { 13, 100, 68.5f, true, { { 169, 1.0f } } },
        { 13, 100, 69.5f, true, {} },
    };

    // Linear cases run in both modes, since a bin without an owner is split linearly even while
    // the key is on.
    for (const bool keyOn : { false, true })
    {
        for (const auto& t : cases)
        {
            // The nearest bin is used for owned bins while the key mode is on.
            if (t.nearest && ! keyOn)
                continue;

            SCOPED_TRACE (::testing::Message() << "order " << t.order << " shift " << t.shift
                                               << (t.nearest ? " nearest" : " linear") << " key " << keyOn);
            PreparedEngine p (t.order, 48000.0, 1);
            auto& e = p.engine;
            setFrame (e, 0.5f, 0.5f, prism, 1, keyOn);
            clearPlacementInputs (e, 0);

            const Complex x { 2.0f, 0.0f };
            e.analysis.spectrum[0][(size_t) t.bin] = x;
            measureMagnitudes (e, 0);
            e.channels[0].analysis.trueFrequency[(size_t) t.bin] = (float) t.bin + 0.1f;
            e.keyFit.shiftBins[(size_t) t.bin] = t.shift;
            if (t.nearest)
            {
                e.keyFit.owner[(size_t) t.bin] = t.bin;
                e.keyFit.peaks = { t.bin };
            }

            e.placeBins (0);

            // Every bin not listed expects 0, so a stray landing anywhere in the spectrum fails,
            // not just a wrong weight at the target.
            std::vector<float> expected ((size_t) e.numBins, 0.0f);
            for (const auto& l : t.lands)
                expected[(size_t) l.bin] = l.weight;

            for (int k = 0; k < e.numBins; ++k)
            {
                ASSERT_NEAR (std::abs (e.synthesis.outSpectrum[0][(size_t) k]), 2.0f * expected[(size_t) k], 1e-6f) << "bin " << k;
                if (! keyOn)
                    continue;
                // The max-hold takes the same share of the bin's magnitude.
                ASSERT_NEAR (e.synthesis.keyMagnitude[(size_t) k], 2.0f * expected[(size_t) k], 1e-6f) << "bin " << k;
                if (expected[(size_t) k] > 0.0f)
                {
                    // Both bins of a split carry the same unrounded frequency: bin 1000 measured
                    // at 1000.1 and moved by 22.5 stores 1022.6 in 1022 and in 1023.
                    ASSERT_FLOAT_EQ (e.synthesis.keyFrequency[(size_t) k], (float) t.bin + 0.1f + t.shift);
                }
            }
        }
    }
}

TEST (TextureResynthesis, OwnedBinLawNeverBoosts)
{
    // The factor equals ratio^1.1, capped at 1. A bin at half its peak's magnitude gets 0.4665 and
    // leaves at 0.233; a bin twice as strong as its peak keeps its magnitude of 2.
    const struct { float ratio; float factor; } cases[] {
        { 2.0f, 1.0f }, { 1.0f, 1.0f }, { 0.5f, 0.46651649f }, { 0.1f, 0.079432823f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (t.ratio);
        PreparedEngine p (11, 48000.0, 1);
        auto& e = p.engine;
        setFrame (e, 0.5f, 0.5f, prism, 1, true);
        clearPlacementInputs (e, 0);

        // Peak at 200, magnitude 1; bin 203 of its region at ratio times that.
        e.analysis.spectrum[0][200] = { 1.0f, 0.0f };
        e.analysis.spectrum[0][203] = { 0.0f, t.ratio };
        measureMagnitudes (e, 0);
        e.keyFit.peaks = { 200 };
        for (int k = 195; k <= 205; ++k)
            e.keyFit.owner[(size_t) k] = 200;

        e.placeBins (0);

        EXPECT_NEAR (std::abs (e.synthesis.outSpectrum[0][203]), t.ratio * t.factor, 1e-6f);
        // The peak owns itself, so its ratio is 1 and it passes unchanged.
        EXPECT_NEAR (std::abs (e.synthesis.outSpectrum[0][200]), 1.0f, 1e-6f);
    }

    // An owner of magnitude 0 leaves the law out.
    PreparedEngine p (11, 48000.0, 1);
    auto& e = p.engine;
    setFrame (e, 0.5f, 0.5f, prism, 1, true);
    clearPlacementInputs (e, 0);
    e.analysis.spectrum[0][203] = { 0.3f, 0.0f };
    measureMagnitudes (e, 0);
    // Bin 200 is silent in this setup, so the ratio to the owner would divide by zero. The bin
    // must come out at its own 0.3, neither muted nor NaN.
    e.keyFit.owner[203] = 200;
    e.placeBins (0);
    EXPECT_NEAR (std::abs (e.synthesis.outSpectrum[0][203]), 0.3f, 1e-7f);
}

TEST (TextureResynthesis, KeyReferenceIsTheHigherOfInputAndLandedMeans)
{
    // One bin lies in the middle of the range and two near the upper limit of their order, where
    // the averaging window can run into the end of the spectrum.
    const struct { int order; int bin; } cases[] { { 11, 300 }, { 11, 1020 }, { 13, 168 } };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " bin " << t.bin);
        PreparedEngine p (t.order, 48000.0, 1);
        auto& e = p.engine;
        setFrame (e, 0.5f, 0.5f, prism, 1, true);
        std::fill (e.synthesis.keyMagnitude.begin(), e.synthesis.keyMagnitude.end(), 0.0f);
        e.synthesis.keyMagnitude[(size_t) t.bin] = 1.0f;
        // A flat input mean stays flat however it is averaged, so it acts as a plain floor of
        // 0.004 under the landed mean.
        std::fill (e.channels[0].analysis.meanMagnitude.begin(), e.channels[0].analysis.meanMagnitude.end(), 0.004f);

        e.computeKeyReference (0);

        for (int k = 1; k < e.binLimit; ++k)
        {
            // The averaging window widens with frequency; the integer division is part of the
            // rule. For k = 300 the half width is 27, so bins 273 to 327 are averaged.
            const int half = k / 12 + 2;
            const int lo = std::max (0, k - half), hi = std::min (e.numBins - 1, k + half);
            // At the edges the window is cut and the mean divides by the bins that remain: for k =
            // 1 these are bins 0 to 3, so 4 and not 5. A window of 55 bins holding the single 1.0
            // gives 0.0182, which beats the floor; a window that misses it falls back to 0.004.
            const float landed = (t.bin >= lo && t.bin <= hi) ? 1.0f / (float) (hi - lo + 1) : 0.0f;
            ASSERT_NEAR (e.synthesis.keyReference[(size_t) k], std::max (landed, 0.004f), 1e-6f) << "bin " << k;
        }
    }
}
