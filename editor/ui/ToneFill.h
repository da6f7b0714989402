#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth::ui
{

// The colour with its alpha byte replaced by amount (0..1, rounded, halves to even).
juce::Colour withAlphaAmount (juce::Colour c, float amount);

// Sets g's fill for a shape in area: prism (tone 1) gets a six-colour
// rainbow across the area, the other tones the colour; either with alpha amount.
void paintToneFill (juce::Graphics& g, juce::Rectangle<float> area, int tone, juce::Colour colour, float amount);

} // namespace lumeth::ui
