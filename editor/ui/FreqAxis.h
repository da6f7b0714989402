#pragma once

#include <cmath>

namespace lumeth::ui
{

// The logarithmic frequency axis shared by the range widgets and the picture:
// position 0 is 20 Hz, 1 is 20 kHz, and the axis spans the middle 94 % of a
// width (3 % margin on either side). The shaders receive the margin and the
// span as AXIS_MARGIN and AXIS_SPAN.
inline constexpr float axisMargin = 0.03f;
inline constexpr float axisSpan = 1.0f - 2.0f * axisMargin;

// Axis position of a frequency in Hz; anything below 20 Hz (or not a number) is 0.
inline float logPos (float hz)
{
    const float f = hz > 20.0f ? hz : 20.0f;
    return std::log (f / 20.0f) / std::log (1000.0f);
}

// Frequency in Hz at an axis position: 20 * 1000^p, in single precision.
inline float freqAt (float pos)
{
    return 20.0f * std::pow (1000.0f, pos);
}

// x of an axis position across a width w.
inline float axisX (float pos, float w)
{
    return w * (axisMargin + axisSpan * pos);
}

// Axis position of an x across a width w (the inverse of axisX, unclamped).
inline float axisPos (float x, float w)
{
    return (x / w - axisMargin) / axisSpan;
}

} // namespace lumeth::ui
