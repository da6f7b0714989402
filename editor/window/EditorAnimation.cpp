/*
 * Computes blended positions, colours and visibility for the editor from the values passed in,
 * keeping no state between calls.
 */
#include "EditorAnimation.h"

#include "DesignRect.h"
#include "ui/Easing.h"

#include <cmath>

namespace lumeth
{

namespace
{
    constexpr float caseX = 19.76f, caseW = 720.48f;
    constexpr float caseTopOff = 19.76f, caseHeightOff = 319.2f;
    constexpr float caseDrop = 36.48f;           // how far the case top moves down in key mode
    constexpr float muteSide = 21.28f, muteTop = 9.12f;
}

juce::Rectangle<float> caseRectFor (bool keyOn)
{
    return caseRectAtBlend (keyOn ? 1.0f : 0.0f);
}

juce::Rectangle<float> caseRectAtBlend (float kb)
{
    // The height loses what the top moves down, so the bottom edge stays at 338.96: key mode gives
    // y 56.24 and height 282.72.
    return { caseX, caseTopOff + caseDrop * kb, caseW, caseHeightOff - caseDrop * kb };
}

float timedBlend (double t, double start, float from, float to, double duration)
{
    return from + ui::easeInOutCubic ((float) ((t - start) / duration)) * (to - from);
}

juce::Colour easeAccentToward (juce::Colour current, juce::Colour target, float dt)
{
    const float k = 1.0f - std::exp (-dt / 0.09f);
    auto channel = [k] (int c, int g)
    {
        if (c == g)
            return (juce::uint8) c;
        // Without the extra half a channel would stall near its target: from 100 to 102 with k =
        // 0.16, 100.32 rounds back to 100, while 100.82 gives 101.
        const float half = g > c ? 0.5f : -0.5f;
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c + (float) (g - c) * k + half));
    };
    return juce::Colour (channel (current.getRed(), target.getRed()),
                         channel (current.getGreen(), target.getGreen()),
                         channel (current.getBlue(), target.getBlue()),
                         (juce::uint8) 255);
}

float muteVisibility (float paneWidth, float keyBlend)
{
    // A product, so the button needs both a pane wider than 24.32 and a blend above 0.6. Width
    // 28.12 and blend 0.8 put both ramps halfway, giving 0.5 * 0.5 = 0.25.
    return ui::smoothstep01 ((paneWidth - 24.32f) / 7.6f) * ui::smoothstep01 ((keyBlend - 0.6f) / 0.4f);
}

juce::Rectangle<int> muteButtonBounds (juce::Rectangle<float> pane)
{
    const float x0 = pane.getX() + pane.getWidth() / 2.0f - muteSide / 2.0f;
    const float y0 = pane.getY() + muteTop;
    return outerIntRect ({ x0, y0, muteSide, muteSide });
}

} // namespace lumeth
