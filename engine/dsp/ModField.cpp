#include "ModField.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

std::uint32_t xorshift32 (std::uint32_t& state) noexcept
{
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

float uniform01 (std::uint32_t x) noexcept
{
    return (float) (x >> 8) * (1.0f / 16777216.0f);
}

float bipolar (std::uint32_t x) noexcept
{
    return 2.0f * uniform01 (x) - 1.0f;
}

//==============================================================================
void FieldTable::build (const std::vector<float>& logPosition, int points)
{
    // A layer needs at least one segment (two points) to interpolate.
    points = std::max (points, 2);
    const int n = (int) logPosition.size();

    segment.resize ((size_t) n);
    t.resize ((size_t) n);
    t2.resize ((size_t) n);
    t3.resize ((size_t) n);

    const float span = (float) (points - 1);

    for (int k = 0; k < n; ++k)
    {
        // Held to 0..1; a position that is not a number sits at the first point.
        const float p = logPosition[(size_t) k];
        const float held = p > 0.0f ? std::min (p, 1.0f) : 0.0f;
        const float x = held * span;
        const int s = std::min (points - 2, (int) x);
        const float frac = x - (float) s;
        segment[(size_t) k] = s;
        t[(size_t) k] = frac;
        t2[(size_t) k] = frac * frac;
        t3[(size_t) k] = frac * frac * frac;
    }

    segmentStart.assign ((size_t) points, n);

    for (int k = n - 1; k >= 0; --k)
        segmentStart[(size_t) segment[(size_t) k]] = k;

    // A segment that holds no bin starts where the next one starts, so it
    // covers nothing.
    for (int s = points - 2; s >= 0; --s)
        segmentStart[(size_t) s] = std::min (segmentStart[(size_t) s], segmentStart[(size_t) s + 1]);
}

//==============================================================================
void ModField::build (std::uint32_t seed, float baseRate)
{
    state = seed != 0 ? seed : 1u;

    for (int i = 0; i < numLayers; ++i)
        resetLayer (layers[(size_t) i], fieldPoints[(size_t) i], baseRate * fieldRates[(size_t) i], rateSpread, state);
}

void ModField::resetLayer (Layer& layer, int points, float rate, float spread, std::uint32_t& rng)
{
    points = std::max (points, 0);
    const auto n = (size_t) points;

    layer.points = points;
    for (auto& c : layer.controls)
        c.assign (n, 0.0f);
    layer.phase.assign (n, 0.0f);
    layer.rate.assign (n, 0.0f);
    layer.value.assign (n, 0.0f);
    layer.spline.assign (points > 0 ? 4 * n - 4 : 0, 0.0f);

    for (size_t i = 0; i < n; ++i)
    {
        for (auto& c : layer.controls)
            c[i] = bipolar (xorshift32 (rng));

        layer.phase[i] = uniform01 (xorshift32 (rng));

        const float u1 = uniform01 (xorshift32 (rng));
        const float u2 = uniform01 (xorshift32 (rng));
        const float u3 = uniform01 (xorshift32 (rng));
        const float u4 = uniform01 (xorshift32 (rng));

        // The sum of four uniforms minus 2 has mean 0 and variance 1/3; times
        // sqrt(3) it has unit variance, so the rates spread about log-normally.
        const float sum = ((u1 + u2) + u3) + u4;
        layer.rate[i] = rate * std::exp ((sum - 2.0f) * 1.7320508f * spread);
    }
}

void ModField::advance (float dt, float rateScale) noexcept
{
    for (auto& layer : layers)
        advanceLayer (layer, dt, rateScale);
}

LUMETH_VECTOR_LOOP (void, ModField::advanceLayer, (Layer& layer, float dt, float rateScale),
                    (layer, dt, rateScale), noexcept)
{
    const int points = layer.points;
    auto& c0 = layer.controls[0];
    auto& c1 = layer.controls[1];
    auto& c2 = layer.controls[2];
    auto& c3 = layer.controls[3];

    for (int i = 0; i < points; ++i)
    {
        const auto ui = (size_t) i;
        const float previous = layer.phase[ui];
        float p = previous + rateScale * layer.rate[ui] * dt;

        // A step that is not a number (or infinite) is discarded; the phase
        // stays in [0, 1) so the temporal spline never extrapolates.
        if (! std::isfinite (p))
            p = std::isfinite (previous) ? previous : 0.0f;
        if (p < 0.0f)
            p = 0.0f;

        // One fresh control value per whole cycle, bounded so that any step
        // terminates; beyond the bound the remaining whole cycles are dropped.
        int draws = 0;
        while (p >= 1.0f && draws < maxDrawsPerStep)
        {
            p -= 1.0f;
            c0[ui] = c1[ui];
            c1[ui] = c2[ui];
            c2[ui] = c3[ui];
            c3[ui] = bipolar (xorshift32 (state));
            ++draws;
        }
        if (p >= 1.0f)
            p -= std::floor (p);

        layer.phase[ui] = p;

        // Catmull-Rom from c1 (t = 0) to c2 (t = 1).
        const float a = c0[ui], b = c1[ui], c = c2[ui], d = c3[ui];
        const float tt = p, tt2 = p * p, tt3 = tt2 * p;
        layer.value[ui] = 0.5f * (2.0f * b + (c - a) * tt
                                  + (2.0f * a - 5.0f * b + 4.0f * c - d) * tt2
                                  + (3.0f * b - a - 3.0f * c + d) * tt3);
    }

    // Spatial Catmull-Rom through the point values, ends held; the factor 0.5
    // is applied by render.
    const auto v = [&layer, points] (int j) { return layer.value[(size_t) std::clamp (j, 0, points - 1)]; };

    for (int s = 0; s + 1 < points; ++s)
    {
        const float vm = v (s - 1), v0 = v (s), v1 = v (s + 1), v2 = v (s + 2);
        float* coeff = layer.spline.data() + 4 * s;
        coeff[0] = 2.0f * v0;
        coeff[1] = v1 - vm;
        coeff[2] = 2.0f * vm - 5.0f * v0 + 4.0f * v1 - v2;
        coeff[3] = 3.0f * v0 - vm - 3.0f * v1 + v2;
    }
}

LUMETH_VECTOR_LOOP (void, ModField::render, (const FieldTable* tables, const float* weights, std::vector<float>& out,
                                             int binCount), (tables, weights, out, binCount), const noexcept)
{
    const size_t n = tables[0].segment.size();
    out.assign (n, 0.0f);
    const size_t worked = binCount < 0 ? n : std::min (n, (size_t) binCount);

    for (int i = 0; i < numLayers; ++i)
    {
        const float w = weights[i];
        if (! (w >= 0.001f))
            continue;

        const auto& layer = layers[(size_t) i];
        const auto& table = tables[i];

        // Only segments that both the layer and the table know; a table built
        // for another bin count never writes past `out`.
        const int segments = std::min (layer.points - 1, (int) table.segmentStart.size() - 1);
        const int end = (int) std::min ({ worked, table.t.size(), table.t2.size(), table.t3.size() });
        const float scale = 0.5f * w;

        for (int s = 0; s < segments; ++s)
        {
            const float* coeff = layer.spline.data() + 4 * s;
            const int from = std::min (table.segmentStart[(size_t) s], end);
            const int to = std::min (table.segmentStart[(size_t) s + 1], end);

            float* __restrict o = out.data();
            const float* __restrict t1 = table.t.data();
            const float* __restrict t2 = table.t2.data();
            const float* __restrict t3 = table.t3.data();
            const float c0 = coeff[0], c1 = coeff[1], c2 = coeff[2], c3 = coeff[3];
            for (int k = from; k < to; ++k)
                o[k] += (c0 + c1 * t1[k] + c2 * t2[k] + c3 * t3[k]) * scale;
        }
    }
}

} // namespace lumeth::dsp
