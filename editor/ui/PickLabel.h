#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth::ui
{

// One name of a pick row (scale rail, mode picker) in g's current font: the
// text centred in area, shifting toward the accent as it becomes selected,
// and a stem below it that grows and glows with the selection (0..1).
void drawPickLabel (juce::Graphics& g, juce::Rectangle<float> area, juce::String text,
                    juce::Colour colour, juce::Colour accent, float selected);

// Eases a pick row's hover or selection glow (tau 0.06 s); true when it moved
// by more than 0.0001, which calls for a repaint.
bool easeGlow (float& glow, bool lit, float dt);

} // namespace lumeth::ui
