#include "PictureClock.h"

#include "ui/Easing.h"

#include <algorithm>
#include <cmath>

namespace lumeth::gl
{
namespace
{
constexpr double longestStep = 0.05;
constexpr float fadeSeconds = 0.45f;
} // namespace

void PictureClock::restart (double nowSeconds) noexcept
{
    start = last = nowSeconds;
}

PictureClock::Step PictureClock::advance (double nowSeconds) noexcept
{
    const double dt = std::clamp (nowSeconds - last, 0.0, longestStep);
    last = nowSeconds;
    const double elapsed = nowSeconds - start;
    const double wrapped = elapsed - shaderPeriod * std::floor (elapsed / shaderPeriod);
    return { (float) dt, (float) wrapped, elapsed };
}

float fadeInWeight (float secondsSinceFadeStart) noexcept
{
    return ui::smoothstep01 (secondsSinceFadeStart / fadeSeconds);
}

} // namespace lumeth::gl
