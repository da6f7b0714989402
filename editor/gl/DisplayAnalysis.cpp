#include "DisplayAnalysis.h"

#include "DspConstants.h"
#include "ui/Easing.h"
#include "ui/FreqAxis.h"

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

// The share of the remaining distance covered in dt, which makes smoothing independent of frame
// rate: 0 for dt 0, about 0.63 for dt equal to tau.
float stepOf (float dt, float tau) noexcept { return 1.0f - std::exp (-dt / tau); }

// A level that is not a number, or infinite, reads as silence: the smoothing
// would keep it for ever.
float finiteDb (float db) noexcept { return std::isfinite (db) ? db : dsp::unmeasuredDb; }
float asIs (float v) noexcept { return v; }

// Linear reading of a published array at a fractional index, each element
// read once and passed through the given filter.
template <std::size_t size>
float readAt (const std::array<std::atomic<float>, size>& values, float at, float (*filter) (float) = asIs) noexcept
{
    const int j = std::min ((int) at, (int) size - 2);   // at: 0 up to size - 1
    const float a = filter (values[(std::size_t) j].load());
    const float b = filter (values[(std::size_t) j + 1].load());
    return a + (at - (float) j) * (b - a);
}

// A ray's place on the frequency axis, 0..1.
float rayPosition (int ray) noexcept { return ((float) ray + 0.5f) / (float) DisplayAnalysis::rays; }
} // namespace

DisplayAnalysis::DisplayAnalysis() noexcept
{
    // The engine's analysis axis, in natural logs of the frequency above its
    // low end: band b spans b / bands to (b + 1) / bands of the bands' span,
    // so a band position counts from the first band's centre; field point s
    // lies at s / (points - 1) of the field curve's span.
    constexpr float bands = (float) std::tuple_size<BandLevels>::value;
    constexpr float lastPoint = (float) std::tuple_size<FieldCurve>::value - 1.0f;
    const float bandSpan = (float) std::log (dsp::axisHighHz / dsp::axisLowHz);
    const float fieldSpan = std::log (dsp::axisRatio);

    for (int i = 0; i < rays; ++i)
    {
        const float hz = ui::freqAt (rayPosition (i));
        const float above = std::log (hz / (float) dsp::axisLowHz);
        auto& r = readings[(size_t) i];
        r.measured = hz >= (float) dsp::axisLowHz && hz <= (float) dsp::axisHighHz;
        r.band = std::clamp (bands * above / bandSpan - 0.5f, 0.0f, bands - 1.0f);
        r.field = std::clamp (lastPoint * above / fieldSpan, 0.0f, lastPoint);
        if (r.measured && rayPosition (i) < lowShare)
            ++measuredLowRays;
    }
}

int revealRank (int ray) noexcept
{
    // The unsigned mask wraps rays 0..3 to slots 60..63. Ray 4 has rank 0, ray 36 rank 1 and ray 5
    // rank 32.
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
        const float e = rayPosition (i);
        const Reading& reading = readings[(size_t) i];

        const float db = reading.measured ? readAt (bandLevels, reading.band, finiteDb) : dsp::unmeasuredDb;
        const float target = std::clamp ((db - silentDb) / dbPerHeight, 0.0f, tallest);
        float& level = rayLevel[i];
        const float tau = target > level ? 0.075f - 0.0735f * e : 0.55f - 0.505f * e;
        level += stepOf (dt, tau) * (target - level);

        if (reading.measured && e < lowShare)
            lowSum += level;
        totalSum += level;

        swayAtBase[i] = reading.measured ? readAt (fieldCurve, reading.field) : dsp::unmeasuredField;
        swayAtMid[i] += swayStep * (swayAtBase[i] - swayAtMid[i]);
        swayAtTop[i] += swayStep * (swayAtMid[i] - swayAtTop[i]);

        const float shown = std::clamp ((visibleRays - (float) revealRank (i) + 1.0f) / 4.0f, 0.0f, 1.0f);
        float& reveal = rayReveal[i];
        reveal += revealStep * (shown - reveal);
        rayEnergy[i] = ui::smoothstep01 (reveal) * level;
    }

    // The low end is the mean of the low rays the engine measures, so the
    // dark rays under its lowest band do not soften the kick.
    const float lowAverage = measuredLowRays > 0 ? lowSum / (float) measuredLowRays : 0.0f;
    lowSlow += stepOf (dt, 0.3f) * (lowAverage - lowSlow);
    const float onset = std::clamp (4.0f * (lowAverage - lowSlow), 0.0f, 1.0f);
    kickLevel = std::max (onset, std::exp (-3.2f * dt) * kickLevel);
    overall = std::min (totalSum / (float) rays * 1.6f, 1.0f);
}

} // namespace lumeth::gl
