#pragma once

namespace lumeth::layout
{

// The fixed design the window scales: 760 by 512 units. Every design
// rectangle, the scene frame and the picture measure in these units.
inline constexpr float designWidth = 760.0f;
inline constexpr float designHeight = 512.0f;

} // namespace lumeth::layout
