/*
 * Draws a text with a short stem below it, both shifting toward the accent as the selection goes
 * from 0 to 1, and eases the glow values that drive such labels.
 */
#include "PickLabel.h"

#include "Easing.h"
#include "Palette.h"

#include <cmath>

namespace lumeth::ui
{

void drawPickLabel (juce::Graphics& g, juce::Rectangle<float> area, juce::String text,
                    juce::Colour colour, juce::Colour accent, float selected)
{
    g.setColour (colour.interpolatedWith (accent, selected));
    g.drawText (text, area, juce::Justification::centred, false);

    const float cx = std::round (area.getX() + area.getWidth() * 0.5f);
    // Grows from 3.42 at rest to 6.46 when fully selected. The stem lies below area, so the
    // component needs room there.
    const float stemHeight = (0.45f + 0.4f * selected) * 7.6f;
    const float y = area.getBottom() + 1.9f;

    if (selected > 0.01f)
    {
        g.setColour (accent.withAlpha (0.35f * selected));
        g.fillRect (juce::Rectangle<float> (cx - 1.5f, y - 1.0f, 4.0f, stemHeight + 2.0f));
    }

    g.setColour (white.withAlpha ((juce::uint8) 76).interpolatedWith (accent, selected));
    g.fillRect (juce::Rectangle<float> (cx, y, 1.0f, stemHeight));
}

bool easeGlow (float& glow, bool lit, float dt)
{
    const float next = easeToward (glow, lit ? 1.0f : 0.0f, dt, 0.06f);
    const bool moved = std::abs (next - glow) > 0.0001f;
    // Stored even when the step is too small to report, so the glow keeps converging without
    // repaints.
    glow = next;
    return moved;
}

} // namespace lumeth::ui
