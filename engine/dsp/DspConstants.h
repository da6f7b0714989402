#pragma once

// Constants that more than one stage of the engines shares.

namespace lumeth::dsp
{

// Single-precision nearest values.
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float halfPi = 1.5707964f;

// The analysis axis of the band levels, the bin positions and the published
// field curve: 30 Hz up to 19 kHz, a ratio of 633.3333.
constexpr double axisLowHz = 30.0;
constexpr double axisHighHz = 19000.0;
constexpr float axisRatio = 633.3333f;

// What the published analysis reads where nothing was measured: every band
// level and every point of the field curve before the first frame.
constexpr float unmeasuredDb = -120.0f;
constexpr float unmeasuredField = 0.0f;

// The crossover between the two engines in key mode: the low band's share
// is 1 up to crossoverLowHz and falls to 0 at crossoverHighHz; the key
// tracker takes its full-band notes from crossoverHighHz up.
constexpr float crossoverLowHz = 599.0f;
constexpr float crossoverWidthHz = 11.0f;
constexpr float crossoverHighHz = crossoverLowHz + crossoverWidthHz;

} // namespace lumeth::dsp
