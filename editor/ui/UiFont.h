#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth::ui
{

// The embedded typefaces: 0 Syne SemiBold (wordmark), 1 Archivo Narrow
// SemiBold (labels), 2 IBM Plex Mono Regular (numbers, frequencies).
// index is held to 0..2; height is in design units.
juce::Font uiFont (int index, float height);

// The typeface itself, created once on first use and kept to the end.
juce::Typeface::Ptr uiTypeface (int index);

} // namespace lumeth::ui
