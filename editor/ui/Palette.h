#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace lumeth::ui
{

// The fixed colours the widgets draw with besides the accent.
inline const juce::Colour ink { 0xFFE2E5EC };      // bright text, hovered labels, knob numbers
inline const juce::Colour inkMid { 0xFF8A90A0 };   // resting labels and icons
inline const juce::Colour inkDark { 0xFF4C525E };  // scale names while overridden
inline const juce::Colour white { 0xFFFFFFFF };
inline const juce::Colour black { 0xFF000000 };

// The window's backdrop behind everything, also the picture's clear colour.
inline constexpr std::uint32_t backdropArgb = 0xFF030304;

// Per-tone colours (0 "haze", 1 "prism", 2 "pool"): the accent the widgets
// paint with and the second colour that tints the glass. A window opens on
// the first tone's accent.
inline constexpr std::uint32_t toneAccentArgb[3] { 0xFFC9FFD9, 0xFFFFFFFF, 0xFF8FE9EE };
inline constexpr std::uint32_t toneSecondArgb[3] { 0xFFB9FFD0, 0xFFDFE6FF, 0xFF8FE9EE };

// One channel of an ARGB colour, 0..1: shift 16 red, 8 green, 0 blue.
constexpr float channelOf (std::uint32_t argb, int shift) noexcept
{
    return (float) ((argb >> shift) & 0xFFu) / 255.0f;
}

// The tone index held to 0..2.
inline int heldTone (int tone) noexcept { return tone < 0 ? 0 : (tone > 2 ? 2 : tone); }

inline juce::Colour toneAccent (int tone) { return juce::Colour (toneAccentArgb[heldTone (tone)]); }
inline juce::Colour toneSecond (int tone) { return juce::Colour (toneSecondArgb[heldTone (tone)]); }

} // namespace lumeth::ui
