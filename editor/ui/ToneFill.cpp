/*
 * Chooses the fill that the caller's next drawing call on g will use, a left-to-right rainbow for
 * tone 1 or a flat colour for the rest, without drawing anything itself.
 */
#include "ToneFill.h"

namespace lumeth::ui
{

juce::Colour withAlphaAmount (juce::Colour c, float amount)
{
    // NaN reads as 0; the rest is what juce::Colour::withAlpha does in range.
    const float a = amount > 0.0f ? (amount < 1.0f ? amount : 1.0f) : 0.0f;
    return c.withAlpha (a);
}

void paintToneFill (juce::Graphics& g, juce::Rectangle<float> area, int tone, juce::Colour colour, float amount)
{
    if (tone == 1)
    {
        static constexpr juce::uint32 stops[6] { 0xFF8A5C, 0xFFD36B, 0x9FF3A8, 0x7FD8FF, 0xA8A0FF, 0xE3A6FF };
        juce::ColourGradient grad;
        // Both points share y 0, so the colour varies with x alone, whatever the area's height.
        grad.point1 = { area.getX(), 0.0f };
        grad.point2 = { area.getRight(), 0.0f };
        grad.isRadial = false;
        // Six stops spaced by a fifth: i = 2 lands at 0.4.
        for (int i = 0; i < 6; ++i)
            grad.addColour (i / 5.0, withAlphaAmount (juce::Colour (0xFF000000u | stops[i]), amount));
        g.setGradientFill (grad);
        return;
    }
    g.setColour (withAlphaAmount (colour, amount));
}

} // namespace lumeth::ui
