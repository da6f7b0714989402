// Tone laws, envelope limit, harmony add and stereo spread of the spectral
// engine, at unit level on a prepared engine.

#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;
using namespace lumeth::dsp::stagetest;

namespace
{
    // Random synthesis spectra and the per-bin inputs the laws read.
    void fillInputs (SpectralEngine& e, Noise& noise)
    {
        // The spectra are drawn first, so two engines filled from equal seeds hold the same first
        // channel, however many channels follow. The mono and stereo comparison below relies on
        // this order.
        for (auto& s : e.synthesis.outSpectrum)
            for (auto& x : s)
                x = noise.nextComplex();
        // Noise in [-1, 1) becomes a ripple in [0, 4), so the sum is never negative and scatters
        // around 2.
        for (auto& v : e.modulation.rippleSum)
            v = 2.0f + 2.0f * noise.next();
        // The field spans [-3, 3), wide enough at full heat to push haze's pan value past the 0.75
        // clamp: 0.3 x 2 x 3 = 1.8 before the position weight.
        for (auto& v : e.modulation.spreadFieldBins)
            v = 3.0f * noise.next();
        for (auto& ch : e.channels)
            for (auto& v : ch.analysis.trueFrequency)
                v = 500.0f * (1.0f + noise.next());
        e.modulation.lfoPhase1 = 0.3f;
        e.modulation.lfoPhase2 = 0.7f;
    }
}

//==============================================================================
TEST (ToneLaw, HeatZeroLeavesTheSpectrumAlone)
{
    const struct { int order; int tone; } cases[] {
        { 11, haze }, { 11, prism }, { 11, pool }, { 13, haze }, { 13, prism }, { 13, pool },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " tone " << t.tone);
        PreparedEngine p (t.order, 48000.0, 2);
        auto& e = p.engine;
        Noise noise;
        setFrame (e, 0.0f, 0.8f, t.tone, 2);
        fillInputs (e, noise);
        // The copy has to be taken after the fill and before the first stage, as the stages work
        // on outSpectrum in place.
        const auto before = e.synthesis.outSpectrum;

        for (int c = 0; c < 2; ++c)
        {
            e.applyToneLaw (c);
            e.applyPrismTilt (c);
        }
        // The spread rewrites both channels together, so it runs once, after each channel has had
        // its own tone law and tilt.
        e.spreadStereo();

        // The comparison is exact and runs to numBins, not binLimit, so the bins above the
        // processed range are covered too. An ASSERT ends the whole test at the first differing
        // bin instead of reporting thousands.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < e.numBins; ++k)
                ASSERT_EQ (e.synthesis.outSpectrum[(size_t) c][(size_t) k], before[(size_t) c][(size_t) k])
                    << "channel " << c << " bin " << k;
    }
}

TEST (ToneLaw, HazeFillComparesEachBinWithItsNeighbourhood)
{
    // Half width nint(3 H) + 1 bins (halves away from zero), four times that
    // in the low band's finer bins.
    const struct { int order; float heat; int width; } cases[] {
        { 11, 0.1f, 1 }, { 11, 0.2f, 2 }, { 11, 0.5f, 3 }, { 11, 1.0f, 4 }, { 13, 1.0f, 16 }, { 13, 0.5f, 12 },
    };

    // Worked widths: heat 0.5 gives 3 x 0.5 = 1.5, rounded to 2, plus 1 = 3 bins at order 11 and 4
    // x 3 = 12 at order 13. Heat 0.1 gives 0.3, rounded to 0, so the width is still 1.
    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " heat " << t.heat);
        PreparedEngine p (t.order, 48000.0, 1);
        auto& e = p.engine;
        setFrame (e, t.heat, 0.5f, haze, 1);

        // A hole at bin k in a flat spectrum: its gap is the window's mean.
        const int k = t.order == 11 ? 300 : 120;
        auto& S = e.synthesis.outSpectrum[0];
        std::fill (S.begin(), S.end(), Complex { 1.0f, 0.0f });
        S[(size_t) k] = {};
        // The state is read before the call so that the draws can be replayed from the same
        // starting point further down.
        const std::uint32_t noiseBefore = e.channels[0].shaping.noiseState;

        e.applyToneLaw (0);

        // The window holds 2 w + 1 bins, of which 2 w are 1 and the hole is 0. With w = 3 the
        // mean, and so the gap, is 6/7 = 0.857.
        const float gap = (float) (2 * t.width) / (float) (2 * t.width + 1);
        const float gain = (0.4f * e.frame.H + 0.3f * e.frame.L) * (0.6f * e.tables.logPosition[(size_t) k] + 0.4f);
        // The hole starts at 0, so what is found there is the fill alone. Only its magnitude is
        // predictable here, because the noise decides the rest.
        EXPECT_NEAR (std::abs (S[(size_t) k]), gap * gain, 1e-6f);

        // Bins at the mean or above it get nothing.
        EXPECT_EQ (S[(size_t) k + 1], Complex (1.0f, 0.0f));
        // Fifty bins is beyond the widest half width of 16, so this window is all ones and its
        // mean equals the bin. The neighbour at k + 1 has the hole in its window and lies above
        // its mean.
        EXPECT_EQ (S[(size_t) k + 50], Complex (1.0f, 0.0f));

        // One noise draw per bin.
        std::uint32_t x = noiseBefore;
        // The same three xorshift steps as Noise::next, once for each bin from 1 to binLimit - 1.
        // Bins that get no fill still use up a draw, so the sequence does not depend on the
        // spectrum's content.
        for (int i = 1; i < e.binLimit; ++i)
        {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
        }
        EXPECT_EQ (e.channels[0].shaping.noiseState, x);
    }
}

TEST (ToneLaw, OnlyHazeDrawsNoise)
{
    for (const int tone : { prism, pool })
    {
        PreparedEngine p (11, 48000.0, 1);
        auto& e = p.engine;
        setFrame (e, 1.0f, 0.5f, tone, 1);
        // Read after setFrame, so that a change can only come from the tone law itself.
        const auto before = e.channels[0].shaping.noiseState;
        e.applyToneLaw (0);
        EXPECT_EQ (e.channels[0].shaping.noiseState, before) << "tone " << tone;
    }
}

TEST (ToneLaw, PrismDispersionIsTheSamePhaseAtTheSameFrequencyInBothEngines)
{
    PreparedEngine full (11, 48000.0, 2);
    PreparedEngine low (13, 48000.0, 2);

    for (auto* e : { &full.engine, &low.engine })
    {
        setFrame (*e, 0.9f, 0.5f, prism, 2);
        // With every bin at 1 + 0i, the output of the law is the phase factor itself and can be
        // compared directly.
        for (auto& s : e->synthesis.outSpectrum)
            std::fill (s.begin(), s.end(), Complex { 1.0f, 0.0f });
        e->applyToneLaw (0);
        e->applyToneLaw (1);
    }

    // Full-band bin k and low-band bin 4k are the same frequency.
    for (int k = 1; 4 * k < low.engine.binLimit; ++k)
        for (size_t c = 0; c < 2; ++c)
            ASSERT_LT (std::abs (full.engine.synthesis.outSpectrum[c][(size_t) k] - low.engine.synthesis.outSpectrum[c][(size_t) (4 * k)]), 1e-4f)
                << "bin " << k << " channel " << c;

    // The linear term has opposite signs in the two channels.
    const float c = (1.0f + 0.8f * full.engine.frame.L) * 2.6e-4f * 0.9f;
    const int k = 200;
    // At k = 200 the square term is 40000 and the linear term is 30 or -30. The channels therefore
    // differ by 60 c, about 0.014 (1 + 0.8 L) radians, which is well over the 1e-3 tolerance, so a
    // swapped sign would fail.
    const auto expected = [&] (float side) { return std::polar (1.0f, c * ((float) (k * k) + side * 0.15f * (float) k)); };
    EXPECT_LT (std::abs (full.engine.synthesis.outSpectrum[0][(size_t) k] - expected (1.0f)), 1e-3f);
    EXPECT_LT (std::abs (full.engine.synthesis.outSpectrum[1][(size_t) k] - expected (-1.0f)), 1e-3f);
}

TEST (ToneLaw, EnvelopeLimitHoldsEveryBinUnderItsCeiling)
{
    // The key cases matter because the limit then follows keyReference instead of the channel's
    // mean magnitude.
    const struct { int order; int tone; bool keyOn; } cases[] {
        { 11, prism, false }, { 11, pool, false }, { 11, haze, true }, { 13, prism, false }, { 13, prism, true },
    };
    const float factor = 2.1135f;

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << t.order << " tone " << t.tone << " key " << t.keyOn);
        PreparedEngine p (t.order, 48000.0, 1);
        auto& e = p.engine;
        auto& ch = e.channels[0];
        Noise noise;
        setFrame (e, 1.0f, 0.5f, t.tone, 1, t.keyOn);

        // A loud frame, then falling references with shimmer feedback and
        // strong spectra on top.
        for (int frameIndex = 0; frameIndex < 12; ++frameIndex)
        {
            // The drop from 1 to 0.02 after the first frame leaves the envelope above the
            // reference, so the later frames test a decaying ceiling and not just one that follows
            // its input.
            const float level = frameIndex == 0 ? 1.0f : 0.02f;
            auto& reference = t.keyOn ? e.synthesis.keyReference : ch.analysis.meanMagnitude;
            for (int k = 0; k < e.numBins; ++k)
            {
                reference[(size_t) k] = level * (0.5f + 0.5f * noise.next());
                ch.analysis.magnitude[(size_t) k] = 10.0f * std::abs (noise.next());
                ch.analysis.trueFrequency[(size_t) k] = (float) k;
                // Each part reaches 30 while the references stay below 1, so most bins arrive far
                // above their ceiling.
                e.synthesis.outSpectrum[0][(size_t) k] = 30.0f * noise.nextComplex();
            }
            const auto before = e.synthesis.outSpectrum[0];

            // The whole shaping in the engine's order: what the tone law and
            // the shimmer add is limited; prism's tilt brightens after the
            // limit, by exp(depth max(lambda - 0.5, 0)).
            e.shapeSpectrum (0);

            // At heat 1 prism's depth is 0.5 x 2.8 = 1.4, which lifts a bin at lambda = 1 by
            // exp(0.7), about 2.01. A depth of 0 makes the tilt exactly 1 for the other tones.
            const float tiltDepth = t.tone == prism ? (0.3f * 1.0f + 0.2f * 1.0f) * 2.8f : 0.0f;
            for (int k = 1; k < e.binLimit; ++k)
            {
                const float tilt = std::exp (tiltDepth * std::max (e.tables.logPosition[(size_t) k] - 0.5f, 0.0f));
                // The envelope is read after shapeSpectrum, which has already updated it for this
                // frame. The 1e-7 keeps the ceiling above zero when the envelope is 0.
                const float limit = factor * ch.shaping.envelope[(size_t) k] + 1e-7f;
                const float ceiling = limit * tilt;
                const Complex s = e.synthesis.outSpectrum[0][(size_t) k];
                ASSERT_LE (std::abs (s), ceiling * (1.0f + 1e-4f)) << "frame " << frameIndex << " bin " << k;
                // Prism's dispersion keeps magnitudes and its shimmer stays
                // under 1.2 references, so a bin far over the limit lands on
                // it and is then tilted.
                if (t.tone == prism && std::abs (before[(size_t) k]) > 3.0f * limit)
                {
                    // The factor of 3 leaves room for shimmer that works against the bin: 3 x
                    // 2.1135 = 6.34 envelopes less at most 1.2 is still 5.14, above the limit of
                    // 2.1135.
                    ASSERT_NEAR (std::abs (s), ceiling, ceiling * 1e-4f) << "frame " << frameIndex << " bin " << k;
                }
                // The envelope rises to a higher reference within the same frame; only its fall is
                // gradual.
                ASSERT_GE (ch.shaping.envelope[(size_t) k], reference[(size_t) k]);
            }

            // A bin under the ceiling is left as it is.
            e.synthesis.outSpectrum[0][5] = 1e-9f * before[5];
            // The scaled bin is at most about 4.3e-8, below the 1e-7 floor, so it is under the
            // ceiling whatever the envelope has become.
            const Complex small = e.synthesis.outSpectrum[0][5];
            // This direct call also advances the envelope by one more frame step, so the decay
            // over the loop is faster than one step for each pass.
            e.limitEnvelope (0);
            EXPECT_EQ (e.synthesis.outSpectrum[0][5], small);
        }

        // The envelope decays with a time constant of 80 ms once the reference drops.
        const float rho = std::exp (-e.frame.dt / 0.08f);
        auto& reference = t.keyOn ? e.synthesis.keyReference : ch.analysis.meanMagnitude;
        // With a reference of 0 nothing can hold the envelope up, so a single call must multiply
        // it by exactly one decay factor.
        std::fill (reference.begin(), reference.end(), 0.0f);
        const float envelope = ch.shaping.envelope[10];
        e.limitEnvelope (0);
        EXPECT_FLOAT_EQ (ch.shaping.envelope[10], rho * envelope);
    }
}

TEST (ToneLaw, HarmonyJoinsAfterTheLimit)
{
    PreparedEngine p (11, 48000.0, 1);
    auto& e = p.engine;
    setFrame (e, 0.5f, 1.0f, haze, 1, true);
    // Set after setFrame, which replaces the whole frame context and would discard the flag.
    e.frame.harmonyOn = true;
    std::fill (e.synthesis.outSpectrum[0].begin(), e.synthesis.outSpectrum[0].end(), Complex {});
    e.channels[0].synthesis.harmonySpectrum[400] = { 0.0f, 3.0f };

    // Over silence the envelope's ceiling is 1e-7: the harmony passes whole
    // only if the engine adds it after the limit.
    e.shapeSpectrum (0);
    EXPECT_EQ (e.synthesis.outSpectrum[0][400], Complex (0.0f, 3.0f));

    // With the flag off, a further call must add nothing; a second addition would give 6i.
    e.frame.harmonyOn = false;
    e.addHarmony (0);
    EXPECT_EQ (e.synthesis.outSpectrum[0][400], Complex (0.0f, 3.0f));
}

TEST (ToneLaw, SpreadIsAnEqualPowerPanThatNeverPansHard)
{
    for (const int tone : { haze, prism, pool })
    {
        SCOPED_TRACE (tone);
        PreparedEngine p (11, 48000.0, 2);
        auto& e = p.engine;
        Noise noise;
        setFrame (e, 1.0f, 0.5f, tone, 2);
        fillInputs (e, noise);
        for (auto& s : e.synthesis.outSpectrum)
            std::fill (s.begin(), s.end(), Complex { 0.0f, 1.0f });

        e.spreadStereo();

        // The clamp at -0.75 gives theta = 0.25 pi / 4 = pi / 16, so the weaker side keeps at
        // least sqrt 2 x sin(pi / 16), about 0.276.
        const float weakest = std::sqrt (2.0f) * std::sin (3.1415927f / 16.0f);
        bool panned = false;
        for (int k = 1; k < e.binLimit; ++k)
        {
            const float l = std::abs (e.synthesis.outSpectrum[0][(size_t) k]);
            const float r = std::abs (e.synthesis.outSpectrum[1][(size_t) k]);
            // Equal power: 2 cos^2 + 2 sin^2 = 2, the sum of the two unit inputs.
            ASSERT_NEAR (l * l + r * r, 2.0f, 1e-5f) << "bin " << k;
            ASSERT_GE (std::min (l, r), weakest - 1e-6f) << "bin " << k;
            // Centred bins would meet both checks above, so at least one clear pan is required as
            // well.
            panned = panned || std::abs (l - r) > 0.1f;
        }
        EXPECT_TRUE (panned);

        // Below the low fade every bin stays centred.
        EXPECT_EQ (e.synthesis.outSpectrum[0][2], Complex (0.0f, 1.0f));
        EXPECT_EQ (e.synthesis.outSpectrum[1][2], Complex (0.0f, 1.0f));
        // The bin at binLimit is outside the processed range and must keep its value.
        EXPECT_EQ (e.synthesis.outSpectrum[0][e.binLimit], Complex (0.0f, 1.0f));
    }
}

TEST (ToneLaw, MonoHasNoSpreadAndKeepsTheFirstChannelsDispersion)
{
    PreparedEngine mono (11, 48000.0, 1);
    PreparedEngine stereo (11, 48000.0, 2);
    // Two generators with the same default seed, so neither engine's draws shift the other's.
    Noise noiseMono, noiseStereo;

    setFrame (mono.engine, 1.0f, 0.5f, prism, 1);
    setFrame (stereo.engine, 1.0f, 0.5f, prism, 2);
    fillInputs (mono.engine, noiseMono);
    fillInputs (stereo.engine, noiseStereo);

    mono.engine.applyToneLaw (0);
    stereo.engine.applyToneLaw (0);
    EXPECT_EQ (mono.engine.synthesis.outSpectrum[0], stereo.engine.synthesis.outSpectrum[0]);

    const auto before = mono.engine.synthesis.outSpectrum;
    mono.engine.spreadStereo();
    EXPECT_EQ (mono.engine.synthesis.outSpectrum, before);
}

TEST (ToneLaw, SpreadPansEachToneByItsLawTowardsTheRightForPositiveValues)
{
    // theta = (clamp(g lowFade, -0.75, 0.75) + 1) pi / 4; left sqrt 2 cos theta,
    // right sqrt 2 sin theta. Heat 0.7 (L = 0.2592593), lfoPhase2 = 0.7.
    constexpr float H = 0.7f, L = 0.2592593f, lfo2 = 0.7f;
    const struct { const char* name; int tone; int bin; float field; } cases[] {
        { "haze, field up", haze, 300, 1.2f },
        { "haze, field down", haze, 40, -0.8f },
        { "prism", prism, 300, 0.0f },
        { "prism", prism, 700, 0.0f },
        { "pool, field up", pool, 500, 2.0f },
        { "pool, field down", pool, 120, -1.5f },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << t.name << " bin " << t.bin);
        PreparedEngine p (11, 48000.0, 2);
        auto& e = p.engine;
        setFrame (e, H, 0.5f, t.tone, 2);
        e.modulation.lfoPhase2 = lfo2;
        // The prism cases set this field to 0 and still expect a pan, which must then come from
        // the LFO term alone.
        std::fill (e.modulation.spreadFieldBins.begin(), e.modulation.spreadFieldBins.end(), t.field);
        for (auto& s : e.synthesis.outSpectrum)
            std::fill (s.begin(), s.end(), Complex { 1.0f, 0.0f });

        e.spreadStereo();

        const double lambda = e.tables.logPosition[(size_t) t.bin];
        double g = 0.0;
        switch (t.tone)
        {
            case haze:  g = 0.3 * (H + L) * t.field * (0.7 * lambda + 0.3); break;
            case prism: g = 0.35 * (L + H) * std::pow (lambda, 1.2) * std::sin (2.0 * M_PI * (2.0 * lambda + lfo2)); break;
            // Worked case, field 2.0: g = (0.084 + 0.0207) x 2 = 0.2095. With a fade of 1, theta
            // is 0.950, left is 0.823 and right is 1.150.
            default:    g = (0.12 * H + 0.08 * L) * t.field; break;
        }
        g *= e.tables.lowFade[(size_t) t.bin];
        // Guards the table of cases: with g near 0 both sides would be close to 1 and the wrong
        // law could pass.
        ASSERT_GT (std::abs (g), 0.05) << "a case that pans";
        const double theta = (std::clamp (g, -0.75, 0.75) + 1.0) * M_PI / 4.0;
        EXPECT_NEAR (e.synthesis.outSpectrum[0][(size_t) t.bin].real(), std::sqrt (2.0) * std::cos (theta), 1e-4);
        EXPECT_NEAR (e.synthesis.outSpectrum[1][(size_t) t.bin].real(), std::sqrt (2.0) * std::sin (theta), 1e-4);
    }
}

TEST (ToneLaw, PoolSwellsAndDipsAndPrismBrightensAtHeatAboveZero)
{
    // Flat spectra of 1 at heat 0.7 (L = 0.2592593), density 0.4,
    // lfoPhase1 = 0.2; pool's ripples are 1 everywhere but 3 at bin 300.
    // pool:  exp(fade (0.35 (L + H) (1 - 0.6 D) sin(2 pi (1.3 lambda - 0.2)) (0.7 lambda + 0.3) - 0.85 H lambda))
    //        x exp(fade (0.45 L + 0.55 H) (0.75 D + 0.25) (ripple - mean))
    // prism: exp((0.3 H + 0.2 L) 2.8 max(lambda - 0.5, 0)), after the dispersion's unit rotation
    constexpr double H = 0.7, L = 0.2592593, D = 0.4, lfo1 = 0.2;
    const struct { int tone; int bin; } cases[] {
        { pool, 20 }, { pool, 100 }, { pool, 300 }, { pool, 301 }, { pool, 800 },
        { prism, 20 }, { prism, 30 }, { prism, 100 }, { prism, 800 },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (::testing::Message() << "tone " << t.tone << " bin " << t.bin);
        PreparedEngine p (11, 48000.0, 1);
        auto& e = p.engine;
        setFrame (e, (float) H, (float) D, t.tone, 1);
        e.modulation.lfoPhase1 = (float) lfo1;
        std::fill (e.modulation.rippleSum.begin(), e.modulation.rippleSum.end(), 1.0f);
        // Placed after the fill, which would otherwise overwrite the single peak.
        e.modulation.rippleSum[300] = 3.0f;
        std::fill (e.synthesis.outSpectrum[0].begin(), e.synthesis.outSpectrum[0].end(), Complex { 1.0f, 0.0f });

        e.applyToneLaw (0);
        // Called for pool as well, whose expected value has no tilt in it, so the call must leave
        // that tone unchanged.
        e.applyPrismTilt (0);

        const double lambda = e.tables.logPosition[(size_t) t.bin];
        const double fade = e.tables.lowFade[(size_t) t.bin];
        double expected = 0.0;
        if (t.tone == pool)
        {
            // The mean covers bins 1 to 1023: (1022 x 1 + 3) / 1023. Bin 300 then stands 1.998
            // above it and gains about exp(0.2759 x 1.998) = 1.74 at full fade, while the other
            // bins lose about 0.05 percent, still more than the tolerance.
            const double mean = 1.0 + 2.0 / 1023.0;
            const double wave = 0.35 * (L + H) * (1.0 - 0.6 * D) * std::sin (2.0 * M_PI * (1.3 * lambda - lfo1)) * (0.7 * lambda + 0.3)
                              - 0.85 * H * lambda;
            const double ripple = (0.45 * L + 0.55 * H) * (0.75 * D + 0.25) * (e.modulation.rippleSum[(size_t) t.bin] - mean);
            expected = std::exp (fade * wave) * std::exp (fade * ripple);
        }
        else
        {
            expected = std::exp ((0.3 * H + 0.2 * L) * 2.8 * std::max (lambda - 0.5, 0.0));
        }
        // Taking the magnitude removes prism's rotation, and the tolerance scales with the
        // expected value so that strongly dipped bins are held as tightly as raised ones.
        EXPECT_NEAR (std::abs (e.synthesis.outSpectrum[0][(size_t) t.bin]), expected, 2e-4 * expected);
    }
}
