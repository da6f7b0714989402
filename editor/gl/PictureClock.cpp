#include "PictureClock.h"

#include "ui/Easing.h"

#include <algorithm>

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
    const double elapsed = std::max (0.0, nowSeconds - last);
    const double dt = std::min (elapsed, (double) longestFrameStep);
    last = nowSeconds;
    return { (float) dt, (float) (nowSeconds - start), (float) elapsed };
}

float fadeInWeight (float secondsSinceFadeStart) noexcept
{
    return ui::smoothstep01 (secondsSinceFadeStart / fadeSeconds);
}

} // namespace lumeth::gl
