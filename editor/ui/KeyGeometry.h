#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth::ui
{

// The one-octave keyboard's rest geometry, shared by the keyboard widget and
// the glass keys of the picture. Pitch classes 0 (C) .. 11 (B).
inline constexpr int numKeys = 12;

// C#, D#, F#, G#, A#.
bool isBlackKey (int pitchClass) noexcept;

// The key's rectangle in a keyboard of size w by h, from y = 0: seven white
// keys at pitch (w + 2.66) / 7 with 2.66 gaps, black keys 17.48 wide and
// 0.56 h tall centred on the gap before their white slot. An out-of-range
// pitch class gives an empty rectangle.
juce::Rectangle<float> keyRect (int pitchClass, float w, float h) noexcept;

} // namespace lumeth::ui
