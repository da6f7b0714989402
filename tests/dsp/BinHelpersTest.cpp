/*
 * Pins the per-bin helpers to worked numbers: the smoothstep curve, phase wrapping, the splats
 * that place a complex value at a fractional bin position, and the curves that split the frequency
 * axis at two edges. The splat tests start from a zeroed spectrum, and where they compare the
 * whole vector they also show that no other bin was touched. Most range-curve tests go through
 * Curves, whose one-hertz bins let a frequency serve directly as an index. Each test builds its
 * own data, so the order of the tests does not matter.
 */
#include "BinHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace lumeth::dsp;

namespace
{
    using Spectrum = std::vector<std::complex<float>>;

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // One value per integer Hz: 8192 points at 8192 Hz.
    struct Curves
    {
        // 4097 entries are the bins 0 to 8192 / 2 of the transform, so index k holds the value at
        // k Hz, up to 4096 Hz.
        std::vector<float> inRange, lowPane, highPane;

        Curves (float lo, float hi) : inRange (4097), lowPane (4097), highPane (4097)
        {
            // The edges are passed as log2 of their frequency. The vectors already have their full
            // size here, because the member initialisers run before this body.
            computeRangeCurves (8192.0, 8192, std::log2 (lo), std::log2 (hi), inRange, lowPane, highPane);
        }

        // Linear interpolation between the integer-Hz bins.
        static float at (const std::vector<float>& v, float hz)
        {
            // The cast rounds down only for hz of zero or more, and the read of bin i + 1 needs hz
            // below 4096. At 178.6 the result is 0.4 of bin 178 plus 0.6 of bin 179.
            const int i = (int) hz;
            const float f = hz - (float) i;
            return v[(size_t) i] * (1.0f - f) + v[(size_t) i + 1] * f;
        }
    };
}

TEST (Smoothstep, OneAndThreeArguments)
{
    // Inside 0..1 the curve is 3x^2 - 2x^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625, which a
    // float holds exactly, hence the exact comparison. Outside, the result is held to 0 or 1, and
    // a NaN must come out as 0 rather than spread.
    const struct { float x, expected; } oneArg[] {
        { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.15625f }, { 0.5f, 0.5f }, { 1.0f, 1.0f },
        { 3.0f, 1.0f }, { notANumber, 0.0f }, { infinity, 1.0f }, { -infinity, 0.0f },
    };
    for (const auto& c : oneArg)
        EXPECT_EQ (smoothstep (c.x), c.expected) << c.x;

    EXPECT_EQ (smoothstep (0.55f, 1.0f, 0.55f), 0.0f);
    EXPECT_EQ (smoothstep (0.55f, 1.0f, 1.0f), 1.0f);
    // Halfway between the edges gives 0.5, but 0.6 and 0.8 are rounded as floats, so this one case
    // allows a few units in the last place.
    EXPECT_FLOAT_EQ (smoothstep (0.6f, 1.0f, 0.8f), 0.5f);
    EXPECT_EQ (smoothstep (90.0f, 220.0f, 50.0f), 0.0f);
    // A reversed edge pair falls instead of rising.
    EXPECT_EQ (smoothstep (1.0f, 0.0f, 0.0f), 1.0f);
    // Equal edges: a step, never a NaN.
    EXPECT_EQ (smoothstep (0.5f, 0.5f, 0.5f), 0.0f);
    // The shared edge itself still counts as below the step; only a value beyond it gives 1.
    EXPECT_EQ (smoothstep (0.5f, 0.5f, 0.6f), 1.0f);
}

TEST (WrapPhase, IntoMinusPiToPi)
{
    const float pi = 3.1415927f;
    // The interval is half open, so pi itself turns into -pi. For 1000 the number of turns is
    // floor((1000 + pi) / 2 pi) = 159, which leaves about 0.97.
    const struct { float x, expected; } cases[] {
        { pi, -pi }, { -pi, -pi }, { 7.0f, 7.0f - 6.2831855f }, { 0.0f, 0.0f },
        { -7.0f, -7.0f + 6.2831855f }, { 3.0f * 6.2831855f + 1.0f, 1.0f }, { 1000.0f, 1000.0f - 159.0f * 6.2831855f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (wrapPhase (c.x), c.expected, 2e-4f) << c.x;

    for (float x = -50.0f; x < 50.0f; x += 0.37f)
    {
        // Rounding may put a result a hair below -pi, so the lower bound has slack. The upper
        // bound has none: pi must not come back.
        const float w = wrapPhase (x);
        EXPECT_GE (w, -pi - 1e-6f);
        EXPECT_LT (w, pi);
    }
}

TEST (Splat, LinearCases)
{
    const int B = 1024;
    const std::complex<float> v { 2.0f, -4.0f };
    // The fraction of the position is the share of the upper bin: 1.25 puts 0.75 of the value in
    // bin 1 and 0.25 in bin 2. The last case lies just below B - 1, so its upper bin is B - 1, the
    // highest one a linear splat may reach.
    const struct { float position; int bin; std::complex<float> first, second; } cases[] {
        { 1.0f, 1, v, {} },
        { 1.25f, 1, 0.75f * v, 0.25f * v },
        { 511.5f, 511, 0.5f * v, 0.5f * v },
        { (float) B - 1.001f, B - 2, v * 0.001f, v * 0.999f },
    };
    for (const auto& c : cases)
    {
        Spectrum s (1025);
        splatLinear (s, c.position, v, B);
        EXPECT_NEAR (s[(size_t) c.bin].real(), c.first.real(), 1e-3f) << c.position;
        EXPECT_NEAR (s[(size_t) c.bin].imag(), c.first.imag(), 1e-3f) << c.position;
        EXPECT_NEAR (s[(size_t) c.bin + 1].real(), c.second.real(), 1e-3f) << c.position;
        EXPECT_NEAR (s[(size_t) c.bin + 1].imag(), c.second.imag(), 1e-3f) << c.position;
    }

    // Accepted positions run from 1 up to, but not including, B - 1. NaN, the infinities and 1e30
    // have no int value, and converting them would be undefined, so they have to be dropped before
    // a bin index is formed.
    for (float ignored : { 0.99f, 0.0f, -3.0f, (float) B - 1.0f, (float) B + 5.0f, notANumber, infinity, -infinity, 1e30f })
    {
        Spectrum s (1025);
        splatLinear (s, ignored, v, B);
        EXPECT_EQ (s, Spectrum (1025)) << ignored;
    }
}

TEST (Splat, NearestCases)
{
    const std::complex<float> v { -1.0f, 0.5f };
    // The whole value goes to the rounded bin: 171 - 1.6 = 169.4 gives bin 169, the highest
    // allowed for a B of 171.
    const struct { int B; float position; int bin; } cases[] {
        { 1024, 0.5f, 1 },           // halves go away from zero
        { 1024, 1.49f, 1 },
        { 1024, 2.5f, 3 },
        { 171, 171.0f - 1.6f, 169 },
        { 1024, 1024.0f - 1.6f, 1022 },
    };
    for (const auto& c : cases)
    {
        Spectrum s (4097);
        splatNearest (s, c.position, v, c.B);
        Spectrum expected (4097);
        expected[(size_t) c.bin] = v;
        EXPECT_EQ (s, expected) << c.B << " " << c.position;
    }

    // The test applies to the rounded bin, which must lie in 1..B - 2. So 0.49 rounds to 0 and is
    // dropped, and 1024 - 1.5 = 1022.5 rounds to 1023 and is dropped too. Position 3000 would fit
    // the 4097 bins of the vector, so it is B that must reject it.
    const struct { int B; float position; } ignored[] {
        { 1024, 0.49f }, { 1024, -0.5f }, { 1024, 1024.0f - 1.5f }, { 171, 171.0f - 1.5f },
        { 171, 3000.0f }, { 1024, notANumber }, { 1024, infinity }, { 1024, -infinity }, { 1024, -1e30f },
    };
    for (const auto& c : ignored)
    {
        Spectrum s (4097);
        splatNearest (s, c.position, v, c.B);
        EXPECT_EQ (s, Spectrum (4097)) << c.B << " " << c.position;
    }
}

TEST (Splat, ChoosesNearestOnlyInKeyModeWhenAllowed)
{
    const std::complex<float> v { 1.0f, 0.0f };
    // Nearest placement needs both flags; either one alone leaves the linear split.
    const struct { bool allowed, keyFadeActive, nearest; } cases[] {
        { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false },
    };
    for (const auto& c : cases)
    {
        Spectrum s (1025);
        // Position 10.25 tells the two modes apart: nearest leaves bin 11 empty, linear gives it a
        // quarter. Both shares are exact in binary.
        splat (s, 10.25f, v, c.allowed, 1024, c.keyFadeActive);
        if (c.nearest)
        {
            EXPECT_EQ (s[10], v);
            EXPECT_EQ (s[11], std::complex<float> {});
        }
        else
        {
            EXPECT_EQ (s[10], 0.75f * v);
            EXPECT_EQ (s[11], 0.25f * v);
        }
    }

    Spectrum s (1025);
    splat (s, notANumber, v, true, 1024, true);
    splat (s, notANumber, v, false, 1024, false);
    EXPECT_EQ (s, Spectrum (1025));
}

// With the positions known at compile time GCC follows the write to bin
// i + 1 past the early return it cannot fold, and warns of a write that the
// test shows never happens.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Warray-bounds"
#endif
TEST (Splat, NeverWritesPastTheSpectrum)
{
    // A bound larger than the spectrum acts as the spectrum's size.
    Spectrum s (10);
    // With ten bins the last index is 9. A linear splat at 9.0 would pair bin 9 with a bin 10 that
    // does not exist, and 8.6 rounds to 9, beyond the nearest splat's last bin of size - 2 = 8.
    splatLinear (s, 9.0f, { 1.0f, 1.0f }, 1024);
    splatNearest (s, 8.6f, { 1.0f, 1.0f }, 1024);
    EXPECT_EQ (s, Spectrum (10));

    // Just inside the limit both calls write, and bin 8 keeps both contributions: 0.5 from the
    // linear split and i from the nearest one. Splats add to a bin, they do not replace it.
    splatLinear (s, 8.5f, { 1.0f, 0.0f }, 1024);
    splatNearest (s, 8.4f, { 0.0f, 1.0f }, 1024);
    EXPECT_EQ (s[8], std::complex<float> (0.5f, 1.0f));
    EXPECT_EQ (s[9], std::complex<float> (0.5f, 0.0f));
}
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic pop
#endif

TEST (RangeCurves, SettledEdgesTwoHundredToTwoThousand)
{
    const Curves c (200.0f, 2000.0f);
    // Each transition spans its edge divided and multiplied by 2^(1/6) = 1.1225: 178.2 to 224.5 Hz
    // and 1781.8 to 2244.9 Hz. The rows at 178, 225, 1781 and 2245 lie just outside these spans,
    // and at an edge itself range and pane are both one half.
    const struct { float hz, inRange, lowPane, highPane; } cases[] {
        { 100.0f, 0.0f, 1.0f, 0.0f },
        { 178.0f, 0.0f, 1.0f, 0.0f },
        { 200.0f, 0.5f, 0.5f, 0.0f },
        { 225.0f, 1.0f, 0.0f, 0.0f },
        { 632.0f, 1.0f, 0.0f, 0.0f },
        { 1781.0f, 1.0f, 0.0f, 0.0f },
        { 2000.0f, 0.5f, 0.0f, 0.5f },
        { 2245.0f, 0.0f, 0.0f, 1.0f },
        { 4000.0f, 0.0f, 0.0f, 1.0f },
    };
    for (const auto& e : cases)
    {
        const auto k = (size_t) e.hz;
        EXPECT_NEAR (c.inRange[k], e.inRange, 1e-5f) << e.hz;
        EXPECT_NEAR (c.lowPane[k], e.lowPane, 1e-5f) << e.hz;
        EXPECT_NEAR (c.highPane[k], e.highPane, 1e-5f) << e.hz;
    }

    // The transitions end one sixth of an octave either side of each edge.
    EXPECT_GT (Curves::at (c.inRange, 178.6f), 0.0f);
    // Bin 224 is still short of the end at 224.5 Hz, and bin 2244 short of 2244.9 Hz, so neither
    // may have settled yet.
    EXPECT_LT (Curves::at (c.inRange, 224.0f), 1.0f);
    EXPECT_LT (Curves::at (c.inRange, 1782.5f), 1.0f);
    EXPECT_GT (Curves::at (c.inRange, 2244.0f), 0.0f);

    // Bin 0 is treated as 1 Hz, far below the low edge.
    EXPECT_EQ (c.lowPane[0], 1.0f);
    EXPECT_EQ (c.inRange[0], 0.0f);

    // Panes and range add up to 1 where the transitions do not overlap.
    for (size_t k = 0; k < c.inRange.size(); ++k)
        EXPECT_NEAR (c.inRange[k] + c.lowPane[k] + c.highPane[k], 1.0f, 1e-6f) << k;
}

TEST (RangeCurves, LowEdgeAboveHighEdge)
{
    // With the edges crossed there is no range left, so inRange must be exactly 0 everywhere, not
    // merely small.
    const Curves c (2000.0f, 500.0f);
    for (size_t k = 0; k < c.inRange.size(); ++k)
        EXPECT_EQ (c.inRange[k], 0.0f) << k;

    // The low pane now falls around 2000 Hz and the high pane rises around 500 Hz. Between about
    // 561 and 1782 Hz both are fully 1, so the three curves do not add up to 1 here.
    const struct { float hz, lowPane, highPane; } cases[] {
        { 100.0f, 1.0f, 0.0f }, { 400.0f, 1.0f, 0.0f }, { 600.0f, 1.0f, 1.0f },
        { 1000.0f, 1.0f, 1.0f }, { 1700.0f, 1.0f, 1.0f }, { 2500.0f, 0.0f, 1.0f },
    };
    for (const auto& e : cases)
    {
        EXPECT_NEAR (c.lowPane[(size_t) e.hz], e.lowPane, 1e-6f) << e.hz;
        EXPECT_NEAR (c.highPane[(size_t) e.hz], e.highPane, 1e-6f) << e.hz;
    }
}

TEST (RangeCurves, BinFrequenciesFollowRateAndSize)
{
    // Full band at 48 kHz: bin 20 is 468.75 Hz, inside 200..2000 Hz.
    std::vector<float> inRange (1025, -1.0f), lowPane (1025, -1.0f), highPane (1025, -1.0f);
    // Bins are 48000 / 2048 = 23.4375 Hz apart: bin 5 is 117 Hz, below the low transition, and bin
    // 200 is 4687.5 Hz, above the high one.
    computeRangeCurves (48000.0, 2048, std::log2 (200.0f), std::log2 (2000.0f), inRange, lowPane, highPane);
    EXPECT_EQ (inRange[20], 1.0f);
    EXPECT_EQ (lowPane[5], 1.0f);
    EXPECT_EQ (highPane[200], 1.0f);
    // The vectors were filled with -1, so an inRange bin that was left unwritten would show up as
    // a negative minimum.
    EXPECT_GE (*std::min_element (inRange.begin(), inRange.end()), 0.0f);
    EXPECT_EQ (highPane[1024], 1.0f);
}
