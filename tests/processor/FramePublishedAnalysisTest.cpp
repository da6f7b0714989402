// The analysis the processor publishes for the picture: 64 band levels of the
// input and the 96-point field curve.

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace lumeth::test;
using namespace lumeth::test::frame;

namespace
{
    std::array<float, 64> bandLevels (const LumethProcessor& p)
    {
        std::array<float, 64> v {};
        for (size_t j = 0; j < v.size(); ++j)
            v[j] = (*p.core.bandLevels)[j].load();
        return v;
    }

    std::array<float, 96> fieldCurve (const LumethProcessor& p)
    {
        std::array<float, 96> v {};
        for (size_t j = 0; j < v.size(); ++j)
            v[j] = (*p.core.fieldCurve)[j].load();
        return v;
    }
}

TEST (FramePublishedAnalysis, BandLevelsReadMinus120BeforeTheFirstFrame)
{
    auto p = makePrepared (48000.0, 2);
    for (float v : bandLevels (*p))
        EXPECT_EQ (v, -120.0f);

    // 511 samples: still no frame.
    run (*p, { whiteNoise (511, 1), whiteNoise (511, 2) }, 511);
    for (float v : bandLevels (*p))
        EXPECT_EQ (v, -120.0f);
}

TEST (FramePublishedAnalysis, BandLevelsOfASineDependOnTheInputAlone)
{
    // Amplitude 1 on bin 76 (1781.25 Hz): Hann bins of 512, 256, 256 in the 8
    // bins 72..79 of band 40, whose tilt is 3 log2 (centre / 1 kHz).
    const Signal tone = sine (8192, 1781.25, 48000.0, 1.0f);
    const double centre = 30.0 * std::pow (19000.0 / 30.0, 40.5 / 64.0);
    const float expected = 10.0f * std::log10 (1.5f / 8.0f) + (float) (3.0 * std::log2 (centre / 1000.0));
    ASSERT_NEAR (expected, -4.78f, 0.01f);

    const struct { int channels; Settings settings; } cases[] {
        { 2, { 0.5f, 0.5f, 0, 1.0f, false } },
        { 1, { 0.5f, 0.5f, 0, 1.0f, false } },
        { 2, { 0.0f, 0.5f, 1, 0.0f, false } },
        { 2, { 1.0f, 1.0f, 2, 0.3f, false } },
        { 1, { 1.0f, 0.0f, 1, 1.0f, false } },
    };

    std::array<float, 64> reference {};
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (i);
        auto p = makeSettled (c.settings, 48000.0, c.channels);
        run (*p, channelsOf (tone, tone, c.channels), 512);
        const auto levels = bandLevels (*p);

        EXPECT_NEAR (levels[40], expected, 0.05f);
        EXPECT_LT (levels[30], -60.0f);
        EXPECT_LT (levels[50], -60.0f);
        if (i == 0)
            reference = levels;
        else
            EXPECT_EQ (levels, reference);   // mono, stereo, heat, tone, mix: the same
    }
}

TEST (FramePublishedAnalysis, WhiteNoiseRisesByTheTiltOfThreeDecibelsPerOctave)
{
    // White noise has the same mean power in every bin, so its tilted band
    // levels rise by 3 dB per octave.
    const auto noise = whiteNoise (48000, 9, 0.5f);
    auto p = makeSettled ({}, 48000.0, 1);

    // Average the levels over many frames.
    std::array<double, 64> sum {};
    int frames = 0;
    run (*p, { noise }, 512, [&] (int start)
    {
        if (start >= 4096)
        {
            const auto v = bandLevels (*p);
            for (size_t j = 0; j < 64; ++j)
                sum[j] += v[j];
            ++frames;
        }
    });

    // Band 36 is centred on about 1.19 kHz, band 50 on about 4.87 kHz: 2.03 octaves.
    const double a = sum[36] / frames, b = sum[50] / frames;
    EXPECT_NEAR (b - a, 6.1, 1.0);
}

TEST (FramePublishedAnalysis, FieldCurveDependsOnToneDensityRateAndTimeOnly)
{
    const int length = 48000 / 2;
    const Signal silence ((size_t) length, 0.0f);
    const auto noise = whiteNoise (length, 5, 0.8f);
    const auto tone = sine (length, 440.0, 48000.0, 0.9f);

    for (int t = 0; t < 3; ++t)
        for (float density : { 0.0f, 0.8f })
        {
            SCOPED_TRACE (::testing::Message() << "tone " << t << " density " << density);
            const struct { Signal in; Settings s; int channels; } runs[] {
                { silence, { 0.5f, density, t, 1.0f, false }, 2 },
                { noise, { 1.0f, density, t, 0.0f, false }, 2 },
                { tone, { 0.0f, density, t, 0.6f, false }, 1 },
            };

            std::array<float, 96> reference {};
            for (size_t i = 0; i < std::size (runs); ++i)
            {
                auto p = makeSettled (runs[i].s, 48000.0, runs[i].channels);
                run (*p, channelsOf (runs[i].in, runs[i].in, runs[i].channels), 512);
                const auto curve = fieldCurve (*p);
                if (i == 0)
                {
                    reference = curve;
                    float spread = 0.0f;
                    for (float v : curve)
                        spread = std::max (spread, std::abs (v - curve[0]));
                    EXPECT_GT (spread, 1e-3f);   // a real, moving field
                }
                else
                {
                    EXPECT_EQ (curve, reference) << i;
                }
            }
        }
}
