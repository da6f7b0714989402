#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth::ui
{

// The embedded typefaces by what they set. An index outside 0..2 is held to
// that range.
struct UiFace
{
    enum : int
    {
        wordmark = 0,   // Syne SemiBold: the product's name
        label = 1,      // Archivo Narrow SemiBold: names, hints and the update text
        mono = 2,       // IBM Plex Mono Regular: numbers and frequencies
    };
};

// A typeface at a height in design units.
juce::Font uiFont (int face, float height);

// The typeface itself, created once on first use and kept to the end.
juce::Typeface::Ptr uiTypeface (int face);

} // namespace lumeth::ui
