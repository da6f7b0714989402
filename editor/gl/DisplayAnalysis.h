#pragma once

#include <array>
#include <atomic>

namespace lumeth::gl
{

// Turns the engine's published analysis into what the scene shader draws:
// per ray a smoothed level, its visibility and its sway at three heights, and
// for the whole picture the low-end kick and the overall level. Advanced once
// per drawn frame on the render thread; allocates nothing, takes no lock.
//
// Each ray reads the bands and the field curve at the frequency of its own
// place on the frequency axis, where the scale, the range and the key marks
// put that frequency; a ray outside the engine's measured span reads silence.
class DisplayAnalysis
{
public:
    static constexpr int rays = 64;
    using Rays = std::array<float, rays>;
    using BandLevels = std::array<std::atomic<float>, 64>;
    using FieldCurve = std::array<std::atomic<float>, 96>;

    DisplayAnalysis() noexcept;

    // dt: the frame step in seconds; visibleRays: 8 + 44 density.
    void advance (float dt, float visibleRays, const BandLevels& bandLevels, const FieldCurve& fieldCurve) noexcept;

    const Rays& level() const noexcept { return rayLevel; }     // EL, 0..1.2
    const Rays& energy() const noexcept { return rayEnergy; }   // E
    const Rays& swayBase() const noexcept { return swayAtBase; }   // SW
    const Rays& swayMid() const noexcept { return swayAtMid; }     // SWM
    const Rays& swayTop() const noexcept { return swayAtTop; }     // SWL
    const Rays& reveal() const noexcept { return rayReveal; }
    float kick() const noexcept { return kickLevel; }            // KICK
    float overallLevel() const noexcept { return overall; }      // LVL

private:
    // Where a ray reads the published arrays: fractional indices into the
    // bands and the field curve, or nothing where the engine measures nothing.
    struct Reading
    {
        bool measured = false;
        float band = 0.0f;
        float field = 0.0f;
    };
    std::array<Reading, rays> readings {};
    int measuredLowRays = 0;

    Rays rayLevel {}, rayEnergy {}, swayAtBase {}, swayAtMid {}, swayAtTop {}, rayReveal {};
    float kickLevel = 0.0f;
    float lowSlow = 0.0f;
    float overall = 0.0f;
};

// The order in which rays appear as the density grows: the six-bit reversal
// of (ray - 4) mod 64, so each new ray lands in the widest gap left.
int revealRank (int ray) noexcept;

} // namespace lumeth::gl
