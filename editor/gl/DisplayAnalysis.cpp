#include "DisplayAnalysis.h"

#include "ui/Easing.h"

#include <algorithm>
#include <cmath>

namespace lumeth::gl
{
namespace
{
constexpr float silentDb = -64.0f;     // shows nothing
constexpr float dbPerHeight = 50.0f;   // -14 dB is full height
constexpr float tallest = 1.2f;
constexpr float lowShare = 0.15f;      // rays 0..9 make the low end
constexpr int lowRays = 10;

float stepOf (float dt, float tau) noexcept { return 1.0f - std::exp (-dt / tau); }

// A level that is not a number, or infinite, reads as silence: the smoothing
// would keep it for ever.
float finiteDb (float db) noexcept { return std::isfinite (db) ? db : -120.0f; }
float asIs (float v) noexcept { return v; }

// Linear reading of a published array at a fractional index, each element
// read once and passed through the given filter.
template <std::size_t size>
float readAt (const std::array<std::atomic<float>, size>& values, float at, float (*filter) (float) = asIs) noexcept
{
    const int j = std::min ((int) at, (int) size - 2);
    const float a = filter (values[(std::size_t) j].load());
    const float b = filter (values[(std::size_t) j + 1].load());
    return a + (at - (float) j) * (b - a);
}
} // namespace

int revealRank (int ray) noexcept
{
    const unsigned slot = (unsigned) (ray - 4) & 63u;
    unsigned reversed = 0;
    for (int bit = 0; bit < 6; ++bit)
        reversed |= ((slot >> bit) & 1u) << (5 - bit);
    return (int) reversed;
}

void DisplayAnalysis::advance (float dt, float visibleRays, const BandLevels& bandLevels,
                               const FieldCurve& fieldCurve) noexcept
{
    const float swayStep = stepOf (dt, 0.045f);
    const float revealStep = stepOf (dt, 0.35f);
    float lowSum = 0.0f;
    float totalSum = 0.0f;

    for (int i = 0; i < rays; ++i)
    {
        const float e = ((float) i + 0.5f) / (float) rays;

        const float db = readAt (bandLevels, e * 63.0f, finiteDb);
        const float target = std::clamp ((db - silentDb) / dbPerHeight, 0.0f, tallest);
        float& level = rayLevel[i];
        const float tau = target > level ? 0.075f - 0.0735f * e : 0.55f - 0.505f * e;
        level += stepOf (dt, tau) * (target - level);

        if (e < lowShare)
            lowSum += level;
        totalSum += level;

        swayAtBase[i] = readAt (fieldCurve, e * 95.0f);
        swayAtMid[i] += swayStep * (swayAtBase[i] - swayAtMid[i]);
        swayAtTop[i] += swayStep * (swayAtMid[i] - swayAtTop[i]);

        const float shown = std::clamp ((visibleRays - (float) revealRank (i) + 1.0f) / 4.0f, 0.0f, 1.0f);
        float& reveal = rayReveal[i];
        reveal += revealStep * (shown - reveal);
        rayEnergy[i] = ui::smoothstep01 (reveal) * level;
    }

    const float lowAverage = lowSum / (float) lowRays;
    lowSlow += stepOf (dt, 0.3f) * (lowAverage - lowSlow);
    const float onset = std::clamp (4.0f * (lowAverage - lowSlow), 0.0f, 1.0f);
    kickLevel = std::max (onset, std::exp (-3.2f * dt) * kickLevel);
    overall = std::min (totalSum / (float) rays * 1.6f, 1.0f);
}

} // namespace lumeth::gl
