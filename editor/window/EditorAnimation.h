#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth
{

// Hover and press easing of one pickable piece of glass: value eases toward
// hover - 1.6 press, so a pressed piece under the mouse aims at -0.6.
struct HoverTrack
{
    float hover = 0.0f;
    float press = 0.0f;
    float value = 0.0f;
};

// hoverTracks indices: the tone slab, the three knobs, the twelve keys, the two seams.
namespace track
{
    inline constexpr int toneSlab = 0;
    inline constexpr int firstKnob = 1;
    inline constexpr int firstKey = 4;
    inline constexpr int lowSeam = 16;
    inline constexpr int highSeam = 17;
    inline constexpr int count = 18;
}

// The glass case in design units, with the key mode off and on.
juce::Rectangle<float> caseRectFor (bool keyOn);

// The case blended from key off (kb 0) into key on (kb 1).
juce::Rectangle<float> caseRectAtBlend (float kb);

// A timed move: from + easeInOutCubic ((t - start) / duration) (to - from).
float timedBlend (double t, double start, float from, float to, double duration);

// One tick of the accent colour toward its target: each channel eases with
// tau 0.09 s plus half a step, so it lands exactly on the target. Alpha 255.
juce::Colour easeAccentToward (juce::Colour current, juce::Colour target, float dt);

// Opacity of a mute button: shown only in key mode and on a pane wide enough.
float muteVisibility (float paneWidth, float keyBlend);

// The mute button's square: 21.28 units, centred on the pane, 9.12 below its top.
juce::Rectangle<int> muteButtonBounds (juce::Rectangle<float> pane);

} // namespace lumeth
