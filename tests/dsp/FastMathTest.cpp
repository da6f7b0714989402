/*
 * Holds the fast approximations of the maths functions against the standard library. A table of
 * sweeps bounds the error of each function over a stated range, and separate tests pin exact
 * results, infinities, NaN and signed zeros, which a sweep would not hit. floor and wrapPhase are
 * held to equality instead of a tolerance. The limits are part of the contract: a faster formula
 * has to stay within them.
 */
#include "FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace lumeth::dsp;

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // Largest error against the double-precision function over a dense sweep
    // of [lo, hi], relative to max(|exact|, floor) (an absolute error below
    // floor).
    double worstError (const std::function<float (float)>& f, const std::function<double (double)>& exact,
                       float lo, float hi, double floor)
    {
        // Both ends of the interval are included, so 200001 points are tried.
        constexpr int steps = 200000;
        double worst = 0.0;
        for (int i = 0; i <= steps; ++i)
        {
            // The point is rounded to float first and the exact function then gets that same
            // float, so the rounding of x is not charged to the approximation.
            const float x = lo + (hi - lo) * (float) i / (float) steps;
            const double e = exact ((double) x);
            // A floor of 1 makes this an absolute error for sine and cosine, which pass through
            // zero. A floor of 0 makes it purely relative and needs an exact value that is never
            // 0, as with the exponentials.
            worst = std::max (worst, std::abs ((double) f (x) - e) / std::max (std::abs (e), floor));
        }
        return worst;
    }
}

TEST (FastMath, AccuracyOverTheFrameRanges)
{
    // sinCos returns two values through references; these wrappers pick one each so that it fits
    // the single-result sweep.
    const auto sinOf = [] (float x) { float s, c; fast::sinCos (x, s, c); return s; };
    const auto cosOf = [] (float x) { float s, c; fast::sinCos (x, s, c); return c; };
    // The sweep variable is an angle, turned into a point on the unit circle. Its reference takes
    // the same float sine and cosine, so both sides see identical inputs. The range stops at 3.14,
    // short of the jump between pi and -pi.
    const auto atanOfUnit = [] (float t) { return fast::atan2 (std::sin (t), std::cos (t)); };

    const struct
    {
        const char* name;
        std::function<float (float)> f;
        std::function<double (double)> exact;
        float lo, hi;
        double floor, limit;
    } cases[] {
        // Wrapped phases, and the larger arguments of the prism dispersion.
        { "sin, one turn", sinOf, [] (double x) { return std::sin (x); }, -3.5f, 3.5f, 1.0, 2e-7 },
        { "cos, one turn", cosOf, [] (double x) { return std::cos (x); }, -3.5f, 3.5f, 1.0, 2e-7 },
        // Far out the argument's own rounding dominates: 1 ulp of 1000 is 6e-5.
        { "sin, 1000 rad", sinOf, [] (double x) { return std::sin (x); }, -1000.0f, 1000.0f, 1.0, 4e-7 },
        { "cos, 1000 rad", cosOf, [] (double x) { return std::cos (x); }, -1000.0f, 1000.0f, 1.0, 4e-7 },
        { "atan2 round the circle", atanOfUnit,
          [] (double t) { return std::atan2 (std::sin ((float) t), std::cos ((float) t)); }, -3.14f, 3.14f, 1.0, 3e-7 },
        { "exp2, cents range", [] (float x) { return fast::exp2 (x); }, [] (double x) { return std::exp2 (x); },
          -4.0f, 4.0f, 0.0, 3e-7 },
        { "exp2, full range", [] (float x) { return fast::exp2 (x); }, [] (double x) { return std::exp2 (x); },
          -120.0f, 120.0f, 0.0, 3e-7 },
        { "exp, gains", [] (float x) { return fast::exp (x); }, [] (double x) { return std::exp (x); },
          -10.0f, 10.0f, 0.0, 1e-6 },
        // log2 near 1 is near 0: an absolute error there.
        { "log2, level ratios", [] (float x) { return fast::log2 (x); }, [] (double x) { return std::log2 (x); },
          1e-6f, 1.0f, 1.0, 2e-7 },
        { "log2, wide", [] (float x) { return fast::log2 (x); }, [] (double x) { return std::log2 (x); },
          1.0f, 1e6f, 1.0, 2e-7 },
        // The relative error grows with |y log2 x|: 34 at the low end here.
        { "pow, skirt ratio ^ 1.7", [] (float x) { return fast::pow (x, 1.7f); },
          [] (double x) { return std::pow (x, 1.7); }, 1e-6f, 1.0f, 0.0, 2e-6 },
        { "tanh", [] (float x) { return fast::tanh (x); }, [] (double x) { return std::tanh (x); },
          -30.0f, 30.0f, 1.0, 2e-7 },
    };

    for (const auto& c : cases)
        EXPECT_LE (worstError (c.f, c.exact, c.lo, c.hi, c.floor), c.limit) << c.name;
}

TEST (FastMath, AtanTwoMatchesTheLibraryInEveryQuadrantAndOnTheAxes)
{
    // Both signs of zero are listed because they matter on the negative x axis: atan2(0, -1) is
    // pi, while atan2(-0, -1) is -pi.
    const float values[] { -3.0f, -1.0f, -0.4142f, -1e-20f, -0.0f, 0.0f, 1e-20f, 0.25f, 1.0f, 7.0f, 1e6f };
    for (float y : values)
        for (float x : values)
        {
            // Negative zero compares equal to zero, so this skips all four sign combinations.
            if (x == 0.0f && y == 0.0f)
                continue;   // the engine never asks for the angle of zero
            EXPECT_NEAR (fast::atan2 (y, x), std::atan2 (y, x), 3e-7f) << y << ", " << x;
        }
}

TEST (FastMath, ExactValuesAndEdges)
{
    // The starting values are the opposite of the expected ones, so a call that wrote nothing
    // would fail.
    float s = 1.0f, c = 0.0f;
    fast::sinCos (0.0f, s, c);
    EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (c, 1.0f);

    EXPECT_EQ (fast::exp2 (0.0f), 1.0f);
    // Whole exponents must be exact, with no tolerance. 2^-200 is below the smallest float and
    // must become 0, and 2^200 is above the largest and must become infinity.
    EXPECT_EQ (fast::exp2 (10.0f), 1024.0f);
    EXPECT_EQ (fast::exp2 (-200.0f), 0.0f);
    EXPECT_EQ (fast::exp2 (200.0f), infinity);
    EXPECT_EQ (fast::exp2 (-infinity), 0.0f);
    EXPECT_TRUE (std::isnan (fast::exp2 (notANumber)));
    EXPECT_TRUE (std::isnan (fast::exp (notANumber)));

    EXPECT_EQ (fast::log2 (1.0f), 0.0f);
    EXPECT_EQ (fast::log2 (8.0f), 3.0f);
    // The edges follow the library: zero gives minus infinity, a negative number gives NaN.
    EXPECT_EQ (fast::log2 (0.0f), -infinity);
    EXPECT_EQ (fast::log2 (infinity), infinity);
    EXPECT_TRUE (std::isnan (fast::log2 (-1.0f)));
    EXPECT_TRUE (std::isnan (fast::log2 (notANumber)));
    EXPECT_EQ (fast::pow (0.0f, 2.0f), 0.0f);
    EXPECT_EQ (fast::pow (1.0f, 2.0f), 1.0f);
    EXPECT_EQ (fast::tanh (0.0f), 0.0f);
    EXPECT_EQ (fast::tanh (infinity), 1.0f);
    EXPECT_EQ (fast::tanh (-infinity), -1.0f);
    EXPECT_TRUE (std::isnan (fast::tanh (notANumber)));

    fast::sinCos (notANumber, s, c);
    EXPECT_TRUE (std::isnan (s) && std::isnan (c));
    // An infinite angle has no sine or cosine, so both outputs must be NaN, as for a NaN angle.
    fast::sinCos (infinity, s, c);
    EXPECT_TRUE (std::isnan (s) && std::isnan (c));
    EXPECT_TRUE (std::isnan (fast::atan2 (notANumber, 1.0f)));
}

TEST (FastMath, FloorAndWrapAreTheLibrarys)
{
    // Floats have no fraction from 2^23 = 8388608 upwards, so 8388607.5 is the largest value that
    // floor still changes. 3e38 is far outside the range of an int, and -1e-30 must go down to -1,
    // not to 0.
    const float values[] { -8388609.0f, -8388607.5f, -2.5f, -1.0f, -0.5f, -1e-30f, 0.0f, 1e-30f, 0.5f,
                           0.999999f, 1.0f, 2.5f, 8388607.5f, 16777216.0f, 3e38f };
    for (float v : values)
    {
        EXPECT_EQ (fast::floor (v), std::floor (v)) << v;
        // Written with float constants because the comparison is exact. Values from -2.5 to 2.5
        // take zero turns and come back unchanged; for the huge ones only agreement with this
        // formula is checked, not that the result lies within a turn.
        const float wrapped = v - std::floor ((v + 3.1415927f) / 6.2831855f) * 6.2831855f;
        EXPECT_EQ (fast::wrapPhase (v), wrapped) << v;
    }

    EXPECT_TRUE (std::isnan (fast::floor (notANumber)));
    EXPECT_EQ (fast::floor (-infinity), -infinity);
    // Infinity has no wrapped phase; either a NaN or an infinity is accepted, so a caller can
    // detect it with isfinite.
    EXPECT_FALSE (std::isfinite (fast::wrapPhase (infinity)));
}
