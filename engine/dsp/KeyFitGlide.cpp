#include "KeyFitGlide.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

GlideLaw::GlideLaw (bool useSpring, float dt, float glideCoefficient) noexcept
    : spring (useSpring)
{
    // A coefficient outside 0..1 would overshoot or diverge; not a number
    // means no movement.
    coefficient = glideCoefficient > 0.0f ? std::min (glideCoefficient, 1.0f) : 0.0f;

    if (! (dt > 0.0f) || ! std::isfinite (dt))
    {
        steps = 0;   // no time passes
        return;
    }

    if (dt <= maxSpringStep)
    {
        steps = 1;
        h = dt;
        return;
    }

    const float needed = std::ceil (dt / maxSpringStep);
    if (needed > (float) maxSubSteps)
    {
        // Many seconds per frame: the spring (decay time about 0.12 s) has
        // long come to rest.
        settle = true;
        steps = 0;
        return;
    }

    steps = (int) needed;
    h = dt / (float) steps;
}

void GlideLaw::step (float& x, float& v, float goal) const noexcept
{
    if (! std::isfinite (x) || ! std::isfinite (v))
    {
        x = 0.0f;
        v = 0.0f;
    }

    if (! spring)
    {
        x += coefficient * (goal - x);
        v = 0.0f;
        return;
    }

    if (settle)
    {
        x = goal;
        v = 0.0f;
        return;
    }

    for (int i = 0; i < steps; ++i)
    {
        v += ((goal - x) * springStiffness - v * springDamping) * h;
        x += v * h;
    }
}

} // namespace lumeth::dsp
