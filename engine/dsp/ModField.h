#pragma once

#include "VectorClones.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lumeth::dsp
{

// 32-bit xorshift generator. Advances the state and returns the new value; a
// state of 0 would stick, so every seed of 0 is replaced by 1 before use.
std::uint32_t xorshift32 (std::uint32_t& state) noexcept;

// The top 24 bits of a drawn value as a float in [0, 1).
float uniform01 (std::uint32_t x) noexcept;

// A drawn value mapped to [-1, 1).
float bipolar (std::uint32_t x) noexcept;

// Per-bin lookup of one field layer: which spatial segment each bin lies in
// and where inside it, so that rendering costs one cubic per bin and layer.
class FieldTable
{
public:
    // One entry per bin.
    std::vector<int> segment;
    // One entry per control point: the first bin of each segment; the last
    // entry is the bin count, so segment s covers [segmentStart[s], segmentStart[s + 1]).
    std::vector<int> segmentStart;
    // Position of the bin within its segment (0..1), its square and its cube.
    std::vector<float> t, t2, t3;

    // Maps bins at the given log-frequency positions (0 at the lowest control
    // point, 1 at the highest) onto a layer of `points` control points.
    void build (const std::vector<float>& logPosition, int points);
};

// Smooth random field over log-frequency and time: four layers of control
// points, coarse and slow to fine and fast. Each point follows a Catmull-Rom
// spline through random values in time; across frequency the points of a
// layer are joined by a second Catmull-Rom spline. Fully determined by its seed.
class ModField
{
public:
    static constexpr int numLayers = 4;
    static constexpr std::array<int, numLayers> fieldPoints { 4, 11, 30, 84 };
    static constexpr std::array<float, numLayers> fieldRates { 0.22f, 0.55f, 1.3f, 3.1f };
    static constexpr float rateSpread = 0.55f;

    // A step of more whole cycles than this draws only this many new control
    // values (after four draws every control value is fresh anyway); the rest
    // of the step is dropped. Keeps a wild step from spinning the generator.
    static constexpr int maxDrawsPerStep = 64;

    struct Layer
    {
        int points = 0;
        // The four temporal control values of each point, oldest first (c0..c3).
        std::array<std::vector<float>, 4> controls;
        // Position of each point between c1 and c2, in [0, 1).
        std::vector<float> phase;
        // Speed of each point in cycles per second at rate scale 1.
        std::vector<float> rate;
        // Current value of each point.
        std::vector<float> value;
        // Spatial spline coefficients a0..a3 of each of the points - 1 segments.
        std::vector<float> spline;
    };

    std::array<Layer, numLayers> layers;
    std::uint32_t state = 1;

    // Seeds the generator (0 becomes 1) and resets the four layers in order
    // at baseRate times the layer rates.
    void build (std::uint32_t seed, float baseRate);

    // Sizes and fills one layer with fresh random control values, phases and
    // log-normally spread rates, drawing from (and advancing) `rng`.
    static void resetLayer (Layer& layer, int points, float rate, float spread, std::uint32_t& rng);

    // Moves every point forward by dt seconds at rateScale times its own rate
    // and rebuilds the spatial splines.
    void advance (float dt, float rateScale) noexcept;

    // Weighted sum of the layers, one value per bin of tables[0]. A layer whose
    // weight is below 0.001 is skipped. Only the first `binCount` bins are
    // worked out (all when negative); the others are 0.
    void render (const FieldTable* tables, const float* weights, std::vector<float>& out,
                 int binCount = -1) const noexcept;

private:
    void advanceLayer (Layer& layer, float dt, float rateScale) noexcept;

    // The two forms of the functions with per-bin loops (VectorClones.h).
    LUMETH_VECTOR_LOOP_MEMBERS (void, advanceLayer, (Layer& layer, float dt, float rateScale), noexcept)
    LUMETH_VECTOR_LOOP_MEMBERS (void, render, (const FieldTable* tables, const float* weights, std::vector<float>& out,
                                              int binCount), const noexcept)
};

} // namespace lumeth::dsp
