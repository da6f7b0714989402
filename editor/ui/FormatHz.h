#pragma once

#include <juce_core/juce_core.h>

namespace lumeth::ui
{

// Frequency label: "120 hz", "4.5 khz", "20 khz".
juce::String formatHz (float hz);

} // namespace lumeth::ui
