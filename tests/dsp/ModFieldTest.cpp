/*
 * Pins a random modulation field down to its single draws. A seed fills four layers of control
 * points, advance moves each point's phase and draws new controls as phases wrap, and render turns
 * the point values into one weighted sum per bin. The bins reach the layers through tables that
 * turn a log position into a segment and its powers of t. One generator state runs through build
 * and advance, so the number and order of draws are part of the contract, and many tests replay
 * them on a local copy of the state.
 */
#include "ModField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace lumeth::dsp;

namespace
{
    int totalPoints()
    {
        int sum = 0;
        for (int p : ModField::fieldPoints)
            sum += p;
        return sum;
    }

    // Table i must be built with the point count of layer i, because its segment numbers index
    // that layer's spline. All four share the same positions, and their length sets the size of
    // the rendered output.
    std::array<FieldTable, 4> makeTables (const std::vector<float>& logPosition)
    {
        std::array<FieldTable, 4> tables;
        for (int i = 0; i < 4; ++i)
            tables[(size_t) i].build (logPosition, ModField::fieldPoints[(size_t) i]);
        return tables;
    }

    // Covers 0 to 1 inclusive, so n must be at least 2: with n = 1 the only entry would be 0 / 0,
    // which is NaN.
    std::vector<float> evenPositions (int n)
    {
        std::vector<float> pos ((size_t) n);
        for (int k = 0; k < n; ++k)
            pos[(size_t) k] = (float) k / (float) (n - 1);
        return pos;
    }

    // Each frame advances by 512 samples at 48 kHz, about 10.7 ms, at 1.7 times the layers' own
    // rates.
    std::vector<float> renderAfter (std::uint32_t seed, int frames, const std::vector<float>& logPosition)
    {
        ModField field;
        field.build (seed, 1.0f);
        for (int i = 0; i < frames; ++i)
            field.advance (512.0f / 48000.0f, 1.7f);

        const auto tables = makeTables (logPosition);
        const float weights[4] { 0.4f, 0.6f, 0.5f, 0.3f };
        std::vector<float> out;
        field.render (tables.data(), weights, out);
        return out;
    }
}

TEST (Xorshift32, SequenceAndMappingsFromStateOne)
{
    std::uint32_t state = 1;
    // With shifts of 13, 17 and 5, state 1 becomes 8193, stays 8193, then becomes 8193 ^ 262176 =
    // 270369. The function returns the same value that it stores.
    const std::uint32_t expected[] { 270369u, 67634689u, 2647435461u };
    for (auto e : expected)
    {
        EXPECT_EQ (xorshift32 (state), e);
        EXPECT_EQ (state, e);
    }

    // The low 8 bits are dropped: 270369 >> 8 = 1056. The remaining 24 bits fit a float exactly,
    // so the largest input cannot round up to 1.
    EXPECT_EQ (uniform01 (270369u), 1056.0f / 16777216.0f);
    EXPECT_FLOAT_EQ (bipolar (270369u), -0.9998741f);
    EXPECT_EQ (uniform01 (0xFFFFFFFFu), 16777215.0f / 16777216.0f);   // never reaches 1
    EXPECT_EQ (bipolar (0u), -1.0f);
}

TEST (ModField, BuildSeedsStateAndSizesLayers)
{
    ModField zero, one;
    zero.build (0, 1.0f);
    one.build (1, 1.0f);

    // A xorshift state of 0 would stay 0 forever, so build has to replace it; seed 0 gives the
    // same field as seed 1.
    EXPECT_EQ (zero.state, one.state);
    for (int i = 0; i < 4; ++i)
    {
        const auto& layer = zero.layers[(size_t) i];
        const int p = ModField::fieldPoints[(size_t) i];
        EXPECT_EQ (layer.points, p);
        for (const auto& c : layer.controls)
            EXPECT_EQ ((int) c.size(), p);
        // Four cubic coefficients for each of the p - 1 segments between points, so a 4-point
        // layer holds 12.
        EXPECT_EQ ((int) layer.spline.size(), 4 * p - 4);
        EXPECT_EQ (layer.controls[0], one.layers[(size_t) i].controls[0]);
        EXPECT_EQ (layer.rate, one.layers[(size_t) i].rate);

        for (int j = 0; j < p; ++j)
        {
            EXPECT_GE (layer.phase[(size_t) j], 0.0f);
            EXPECT_LT (layer.phase[(size_t) j], 1.0f);
            // Four uniforms minus 2 lie in [-2, 2): the spread is bounded.
            const float ratio = layer.rate[(size_t) j] / ModField::fieldRates[(size_t) i];
            // The exponent stays within 2 x 1.7320508 x 0.55 = 1.905, so a rate lies between about
            // 0.149 and 6.72 times its layer's base rate. The last factor leaves room for float
            // rounding.
            EXPECT_GT (ratio, std::exp (-2.0f * 1.7320508f * 0.55f) * 0.999f);
            EXPECT_LT (ratio, std::exp (2.0f * 1.7320508f * 0.55f) * 1.001f);
        }
    }
}

TEST (ModField, ResetLayerDrawsNinePerPointFromTheSharedState)
{
    // The generator state is threaded through the layers: each layer continues
    // where the previous one stopped, so the layers do not repeat each other.
    ModField field;
    field.build (12345u, 1.0f);

    std::uint32_t state = 12345u;
    // Nine draws per point are four controls, one phase and four uniforms for the rate. Any added
    // or removed draw shifts everything that follows and changes the field of every seed.
    for (int i = 0; i < 9 * totalPoints(); ++i)
        xorshift32 (state);
    EXPECT_EQ (field.state, state);

    std::uint32_t first = 12345u;
    EXPECT_EQ (field.layers[0].controls[0][0], bipolar (xorshift32 (first)));
    for (int i = 1; i < 9 * 4; ++i)
        xorshift32 (first);
    // Layer 0 has 4 points and so uses 36 draws: one above and 35 in the loop. The 37th is the
    // first control of layer 1.
    EXPECT_EQ (field.layers[1].controls[0][0], bipolar (xorshift32 (first)));
    EXPECT_NE (field.layers[0].controls[0][0], field.layers[1].controls[0][0]);
}

TEST (ModField, SameSeedSameFieldOtherSeedOtherField)
{
    const auto pos = evenPositions (300);
    const auto a = renderAfter (0x9E3779B9u, 40, pos);
    const auto b = renderAfter (0x9E3779B9u, 40, pos);
    const auto c = renderAfter (0x3C6EF372u, 40, pos);

    ASSERT_EQ (a.size(), pos.size());
    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);

    // Rebuilding restarts the field exactly.
    ModField field;
    field.build (0x9E3779B9u, 1.0f);
    // Moves the phases, controls and generator away from their start, so anything the second build
    // failed to reset would show up in the comparison with a.
    for (int i = 0; i < 17; ++i)
        field.advance (0.03f, 2.0f);
    field.build (0x9E3779B9u, 1.0f);
    for (int i = 0; i < 40; ++i)
        field.advance (512.0f / 48000.0f, 1.7f);
    const auto tables = makeTables (pos);
    const float weights[4] { 0.4f, 0.6f, 0.5f, 0.3f };
    std::vector<float> out;
    field.render (tables.data(), weights, out);
    EXPECT_EQ (out, a);
}

TEST (ModField, PhaseStepOfTwoPointThreeDrawsTwice)
{
    ModField field;
    field.build (777u, 1.0f);

    for (auto& layer : field.layers)
        for (int j = 0; j < layer.points; ++j)
        {
            // With phase 0 and rate 1 the phase step equals dt x rateScale, so 2.3 wraps each
            // point twice and leaves 0.3.
            layer.phase[(size_t) j] = 0.0f;
            layer.rate[(size_t) j] = 1.0f;
        }

    const ModField before = field;
    field.advance (2.3f, 1.0f);

    std::uint32_t rng = before.state;
    for (int i = 0; i < 4; ++i)
    {
        const auto& was = before.layers[(size_t) i];
        const auto& now = field.layers[(size_t) i];
        for (size_t j = 0; j < (size_t) now.points; ++j)
        {
            EXPECT_NEAR (now.phase[j], 0.3f, 1e-6f);
            // Each wrap shifts the four controls down by one and draws a new last one. After two
            // wraps the old controls 2 and 3 sit at 0 and 1, and both later places hold new draws.
            EXPECT_EQ (now.controls[0][j], was.controls[2][j]);
            EXPECT_EQ (now.controls[1][j], was.controls[3][j]);
            // The replay order matters: a point makes all its draws before the next point starts,
            // and the layers follow in index order.
            const float first = bipolar (xorshift32 (rng));
            const float second = bipolar (xorshift32 (rng));
            EXPECT_EQ (now.controls[2][j], first);
            EXPECT_EQ (now.controls[3][j], second);
        }
    }
    EXPECT_EQ (field.state, rng);
}

TEST (ModField, ValueFollowsCatmullRomFromC1ToC2)
{
    ModField field;
    field.build (31u, 1.0f);
    auto& layer = field.layers[0];
    layer.controls[0][0] = 0.1f;
    layer.controls[1][0] = -0.4f;
    layer.controls[2][0] = 0.8f;
    layer.controls[3][0] = 0.2f;
    layer.phase[0] = 0.0f;
    // A zero rate keeps the phase where it is set by hand, so no wrap replaces the controls;
    // advance still recomputes the value from them.
    layer.rate[0] = 0.0f;

    field.advance (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (layer.value[0], -0.4f);

    // Just below 1 the curve has all but reached control 2. Controls 0 and 3 only shape the slopes
    // at the two ends.
    layer.phase[0] = 0.999999f;
    field.advance (0.0f, 1.0f);
    EXPECT_NEAR (layer.value[0], 0.8f, 1e-4f);
}

TEST (ModField, AnyStepTerminatesAndKeepsPhaseInRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides plain NaN, infinity times 0 also gives NaN, and 3e38 x 3e38 overflows to infinity.
    // At 1e30 the spacing of floats is far above 1, so the phase sum has no fraction left.
    const struct { float dt, rateScale; } steps[] {
        { nan, 1.0f }, { 1.0f, nan }, { inf, 1.0f }, { -inf, 1.0f }, { inf, 0.0f },
        { 1e30f, 1.0f }, { 3.0e38f, 3.0e38f }, { 1e7f, 1.0f }, { -5.0f, 1.0f },
    };

    for (const auto& step : steps)
    {
        ModField field;
        field.build (99u, 1.0f);
        const ModField before = field;
        field.advance (step.dt, step.rateScale);

        for (size_t i = 0; i < 4; ++i)
        {
            const auto& layer = field.layers[i];
            for (size_t j = 0; j < (size_t) layer.points; ++j)
            {
                EXPECT_GE (layer.phase[j], 0.0f) << step.dt << " " << step.rateScale;
                EXPECT_LT (layer.phase[j], 1.0f) << step.dt << " " << step.rateScale;
                EXPECT_TRUE (std::isfinite (layer.value[j]));
            }
            for (float a : layer.spline)
                ASSERT_TRUE (std::isfinite (a));
        }

        // A step that is not a number is discarded.
        if (std::isnan (step.dt) || std::isnan (step.rateScale))
        {
            // Discarding means no draws and no phase movement, so one bad step does not alter the
            // random sequence that later steps see.
            EXPECT_EQ (field.state, before.state);
            EXPECT_EQ (field.layers[3].phase, before.layers[3].phase);
        }
    }

    // A huge step draws a bounded number of times per point.
    ModField field;
    field.build (99u, 1.0f);
    std::uint32_t rng = field.state;
    field.advance (1e30f, 1.0f);
    // Every point reaches the cap here, so the count is exact: maxDrawsPerStep for each point of
    // all four layers.
    for (int i = 0; i < ModField::maxDrawsPerStep * totalPoints(); ++i)
        xorshift32 (rng);
    EXPECT_EQ (field.state, rng);
}

TEST (FieldTable, FourPointLayerSegments)
{
    // Position times 3 gives segment and t: 0.5 becomes 1.5, so segment 1 with t = 0.5. Position 1
    // belongs to the end of segment 2, as there is no segment 3. Values outside 0 to 1 are held to
    // the nearest end, and NaN goes to the start.
    const std::vector<float> pos { 0.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 1.0f, -0.2f, 1.7f,
                                   std::numeric_limits<float>::quiet_NaN() };
    FieldTable table;
    table.build (pos, 4);

    const struct { size_t bin; int segment; float t; } cases[] {
        { 0, 0, 0.0f }, { 1, 1, 0.0f }, { 2, 1, 0.5f }, { 3, 2, 0.0f }, { 4, 2, 1.0f },
        { 5, 0, 0.0f }, { 6, 2, 1.0f }, { 7, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (table.segment[c.bin], c.segment) << c.bin;
        EXPECT_NEAR (table.t[c.bin], c.t, 1e-6f) << c.bin;
        EXPECT_FLOAT_EQ (table.t2[c.bin], table.t[c.bin] * table.t[c.bin]);
        EXPECT_FLOAT_EQ (table.t3[c.bin], table.t[c.bin] * table.t[c.bin] * table.t[c.bin]);
    }
    // Three segment starts plus a closing entry equal to the number of bins, so the last segment
    // has an end as well.
    ASSERT_EQ (table.segmentStart.size(), 4u);
    EXPECT_EQ (table.segmentStart[3], (int) pos.size());
}

TEST (FieldTable, EmptySegmentsStartWhereTheNextStarts)
{
    // Full band at 48 kHz: bins 0 and 1 are at or below 30 Hz, bin 2 (46.9 Hz)
    // already falls into segment 5 of the 84-point layer.
    std::vector<float> pos (1025);
    for (int k = 0; k < 1025; ++k)
    {
        const float f = 48000.0f * (float) k / 2048.0f;
        // Position 1 is at 30 x 633.3333 = 19000 Hz, and bins above that exceed 1. Bin 2 gives log
        // (1.5625) / log (633.3333) = 0.0692, times 83 = 5.74, hence segment 5. The max keeps bin
        // 0 away from log (0).
        pos[(size_t) k] = std::log (std::max (30.0f, f) / 30.0f) / std::log (633.3333f);
    }
    FieldTable table;
    table.build (pos, 84);

    EXPECT_EQ (table.segment[0], 0);
    EXPECT_EQ (table.segment[1], 0);
    EXPECT_EQ (table.segment[2], 5);
    EXPECT_EQ (table.segmentStart[0], 0);
    // Segments 1 to 4 contain no bins. Sharing start 2 with segment 5 makes their ranges empty, so
    // a loop from one start to the next passes over them.
    for (int s = 1; s <= 5; ++s)
        EXPECT_EQ (table.segmentStart[(size_t) s], 2) << s;
    for (size_t s = 0; s + 1 < table.segmentStart.size(); ++s)
        EXPECT_LE (table.segmentStart[s], table.segmentStart[s + 1]);
    for (size_t k = 0; k < pos.size(); ++k)
    {
        const int s = table.segment[k];
        EXPECT_GE ((int) k, table.segmentStart[(size_t) s]);
        EXPECT_LT ((int) k, table.segmentStart[(size_t) s + 1]);
    }
}

TEST (ModField, RenderedLayerPassesThroughItsPoints)
{
    // These positions fall exactly on the four points of layer 0, where the spline must return the
    // point values themselves. The other layers are weighted 0 below.
    const std::vector<float> pos { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
    const auto tables = makeTables (pos);

    ModField field;
    field.build (4242u, 1.0f);
    field.advance (0.37f, 1.0f);

    const float weights[4] { 1.0f, 0.0f, 0.0f, 0.0f };
    std::vector<float> out;
    field.render (tables.data(), weights, out);

    ASSERT_EQ (out.size(), 4u);
    for (size_t j = 0; j < 4; ++j)
        EXPECT_NEAR (out[j], field.layers[0].value[j], 1e-5f) << j;
}

TEST (ModField, RenderSkipsLayersWeightedBelowThreshold)
{
    const auto pos = evenPositions (200);
    const auto tables = makeTables (pos);
    ModField field;
    field.build (5u, 1.0f);
    field.advance (0.2f, 1.0f);

    const auto render = [&] (std::array<float, 4> w)
    {
        std::vector<float> out { 9.0f };   // stale content is cleared
        field.render (tables.data(), w.data(), out);
        return out;
    };

    const std::vector<float> zeros (pos.size(), 0.0f);
    // The weight is compared with its sign, so -1 is skipped too. With every layer skipped the
    // output still gets its full size, filled with zeros.
    EXPECT_EQ (render ({ 0.000999f, 0.0f, 0.0009f, -1.0f }), zeros);
    EXPECT_EQ (render ({ 1.0f, 0.000999f, 0.0f, 0.0f }), render ({ 1.0f, 0.0f, 0.0f, 0.0f }));
    // A weight of exactly 0.001 already counts; the skip applies only below it.
    EXPECT_NE (render ({ 1.0f, 0.001f, 0.0f, 0.0f }), render ({ 1.0f, 0.0f, 0.0f, 0.0f }));

    // The weighted sum is linear in the weights.
    const auto a = render ({ 0.5f, 0.0f, 0.0f, 0.0f });
    const auto b = render ({ 0.0f, 0.0f, 0.0f, 0.25f });
    const auto ab = render ({ 0.5f, 0.0f, 0.0f, 0.25f });
    for (size_t k = 0; k < pos.size(); ++k)
        EXPECT_NEAR (ab[k], a[k] + b[k], 1e-6f);
}

TEST (ModField, UnbuiltFieldRendersZeros)
{
    const auto pos = evenPositions (50);
    const auto tables = makeTables (pos);
    ModField field;
    // Advancing before any build must be harmless. The rendered size comes from the tables, so it
    // is right even though the field has no points yet.
    field.advance (0.1f, 1.0f);
    const float weights[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    std::vector<float> out;
    field.render (tables.data(), weights, out);
    EXPECT_EQ (out, std::vector<float> (pos.size(), 0.0f));
}

TEST (ModField, RenderLimitedToTheFirstBinsMatchesTheFullRenderThere)
{
    const auto pos = evenPositions (300);
    const auto tables = makeTables (pos);
    ModField field;
    field.build (77u, 1.0f);
    field.advance (0.3f, 1.0f);
    const float weights[4] { 0.7f, 0.5f, 0.3f, 0.2f };

    std::vector<float> full, limited;
    field.render (tables.data(), weights, full);
    // A count of 0 clears everything and one beyond 300 acts as a full render. The output vector
    // is reused between passes, so bins past the count must be zeroed each time, while its size
    // stays that of the full render.
    for (int count : { 0, 1, 171, 299, 300, 5000 })
    {
        field.render (tables.data(), weights, limited, count);
        ASSERT_EQ (limited.size(), full.size()) << count;
        for (size_t k = 0; k < full.size(); ++k)
            ASSERT_EQ (limited[k], (int) k < count ? full[k] : 0.0f) << count << " bin " << k;
    }
}
