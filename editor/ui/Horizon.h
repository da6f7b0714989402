#pragma once

namespace lumeth::ui
{

// The horizon the picture's rays stand on, which the overlay draws over it:
// at x across the case (0..1) it lies horizonHeight (x) case heights above the
// case's bottom, highest in the middle and dipping toward the sides. The
// shaders receive both numbers as HORIZON_RISE and HORIZON_BEND.
inline constexpr float horizonRise = 0.3f;
inline constexpr float horizonBend = 0.085f;

inline float horizonHeight (float x) noexcept
{
    const float d = x - 0.5f;
    return horizonRise - horizonBend * d * d;
}

} // namespace lumeth::ui
