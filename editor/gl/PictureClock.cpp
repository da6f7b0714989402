/*
 * Turns wall-clock seconds into a bounded animation step, the unbounded step, a wrapped shader
 * time and the fade-in weight.
 */
#include "PictureClock.h"

#include "ui/Easing.h"

#include <algorithm>
#include <cmath>

namespace lumeth::gl
{
namespace
{
constexpr float fadeSeconds = 0.45f;
} // namespace

void PictureClock::restart (double nowSeconds) noexcept
{
    start = last = nowSeconds;
}

PictureClock::Step PictureClock::advance (double nowSeconds) noexcept
{
    // A clock that steps backwards gives a step of zero, not a negative one.
    const double sincePrevious = std::max (0.0, nowSeconds - last);
    const double dt = std::min (sincePrevious, (double) longestFrameStep);
    last = nowSeconds;
    const double elapsed = nowSeconds - start;
    // Subtracts the whole periods: 2000 s elapsed holds two of 960 s, so the shaders get 80 s.
    const double wrapped = elapsed - shaderPeriod * std::floor (elapsed / shaderPeriod);
    return { (float) dt, (float) sincePrevious, (float) wrapped, elapsed };
}

float fadeInWeight (float secondsSinceFadeStart) noexcept
{
    return ui::smoothstep01 (secondsSinceFadeStart / fadeSeconds);
}

} // namespace lumeth::gl
