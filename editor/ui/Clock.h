#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::ui
{

// The editor's clock: the high-resolution millisecond counter in seconds.
// Timed moves (bead, thumb, knob reset, key flights) are functions of it.
inline double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

} // namespace lumeth::ui
