#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/DesignSize.h"

namespace lumeth::layout
{

// Design rectangles of the widgets (x, y, width, height).
inline const juce::Rectangle<float> toneSlab { 19.76f, 369.36f, 167.2f, 93.48f };
inline const juce::Rectangle<float> knobs[3] {
    { 213.56f, 360.24f, 90.44f, 106.4f },       // heat
    { 321.48f, 360.24f, 90.44f, 106.4f },       // density
    { 429.4f, 360.24f, 90.44f, 106.4f },        // mix
};
inline const juce::Rectangle<float> keys { 546.44f, 396.72f, 193.8f, 53.2f };
inline const juce::Rectangle<float> modePick { 546.44f, 455.24f, 193.8f, 22.8f };
inline const juce::Rectangle<float> scaleRail { 144.4f, 19.0f, 599.64f, 30.4f };
inline const juce::Rectangle<float> freqScale { 19.76f, 336.68f, 720.48f, 31.92f };

// The switch row (key, custom, midi): from x 546.44 across 193.8 units, y 369.36 to 386.08.
inline const juce::Rectangle<float> switchRow { 546.44f, 369.36f, 193.8f, 16.72f };

// Fixed bounds.
inline const juce::Rectangle<int> updateChip { 565, 478, 160, 20 };
inline const juce::Rectangle<float> gear { 19.76f, 479.605f, 17.48f, 17.48f };
inline const juce::Rectangle<int> settingsPanel { 0, 0, (int) designWidth, (int) designHeight };
inline const juce::Rectangle<float> settingsCard { 19.76f, 373.49f, 304.0f, 98.8f };
inline const juce::Rectangle<int> gripRight { 754, 0, 6, 493 };
inline const juce::Rectangle<int> gripBottom { 0, 506, 741, 6 };
inline const juce::Rectangle<int> gripCorner { 741, 493, 19, 19 };

// The overlay.
inline const juce::Rectangle<float> wordmark { 31.92f, 19.38f, 200.0f, 35.34f };
inline constexpr float wordmarkHeight = 23.56f;
inline const juce::Rectangle<float> hintLine { 44.08f, 478.37f, 518.32f, 19.95f };
inline constexpr float hintHeight = 13.3f;
inline const juce::Rectangle<int> errorArea { 40, 120, 680, 272 };

// The strip of the stage the hint line repaints.
inline constexpr int hintStripTop = 468;
inline constexpr int hintStripWidth = 640;

// The window size of a scale (held to 0.75..2; not a number counts as 0):
// 760 s by 512 s in single precision, rounded halves to even.
juce::Point<int> sizeForScale (float scale);

// The scale that shows the whole design in a window: the smaller of the two
// ratios. A window without area keeps the previous scale.
float scaleForSize (int width, int height, float previous);

// The integer bounds of the three switches from their widths: the free space
// of the row is halved into two equal gaps.
void switchRowBounds (const float (&widths)[3], juce::Rectangle<int> (&bounds)[3]);

} // namespace lumeth::layout
