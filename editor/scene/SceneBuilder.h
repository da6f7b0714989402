#pragma once

#include <juce_graphics/juce_graphics.h>

#include "EditorAnimation.h"
#include "SceneFrame.h"

#include <cstdint>

namespace lumeth
{

// Everything one scene frame is built from: the animated state of the window
// and the integer bounds of the widgets the glass follows, in design units.
struct SceneInput
{
    float keyBlend = 0.0f;                      // kb, 0..1
    juce::Rectangle<float> caseArea;            // C
    float tint[3] { 1.0f, 1.0f, 1.0f };
    float hover[track::count] {};               // hoverTracks[i].value
    float muteLo = 0.0f, muteHi = 0.0f;
    float lo = 0.0f, hi = 1.0f;                 // displayed seams on the axis
    juce::Rectangle<int> toneSlab, knobs[3], keySwitch, keys;
    float beadY = 0.0f, rowsMoved = 0.0f;
    double pickTime = -1.0e9;
    double clock = 0.0;                         // the bead's time, seconds
    float keyGlow[12] {};
    int rootNote = -1;
    std::uint16_t keyMask = 0;
    float keyAppear[12] {};                     // G of each pitch class
    int keyRank[12] {};                         // flight order, a permutation of 0..11
    juce::Colour accent;
};

// Fills a fresh frame from the input. paneArea[0] and [1] take the low and the
// high pane of the frame (each keeps its value when its pane is not emitted).
SceneFrame buildSceneFrame (const SceneInput& in, juce::Rectangle<float> (&paneArea)[2]);

// The rest rectangle of a key inside the keyboard's integer bounds.
juce::Rectangle<float> keyRestRect (int pitchClass, juce::Rectangle<int> keys);

// Where the keys fly from: 12.92 into the key switch, at half its height.
juce::Point<float> keyOrigin (juce::Rectangle<int> keySwitch);

// Flight order: rank[F] is F's place when the keys are sorted by distance,
// nearest first, equal distances by the lower pitch class.
void rankByDistance (const float (&distance)[12], int (&rank)[12]);

// The ranks of the keys by distance from the key origin to their rest centres.
void rankKeys (juce::Rectangle<int> keySwitch, juce::Rectangle<int> keys, int (&rank)[12]);

} // namespace lumeth
