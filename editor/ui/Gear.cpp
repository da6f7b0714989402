/*
 * Draws the settings button as a ring with eight teeth, sized from the smaller side so that it
 * stays round, and supplies its hint. Click handling is left to the juce::Button base.
 */
#include "Gear.h"

#include "Palette.h"

#include <cmath>

namespace lumeth::ui
{

Gear::Gear (const UiState* state)
    : juce::Button ("settings"), ui (state)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Gear::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // An open panel outranks hover and press.
    g.setColour (panelOpen ? ui->accent : (highlighted || down ? ink : inkMid));

    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Point<float> centre (w * 0.5f, h * 0.5f);
    const float r = juce::jmin (w, h) * 0.5f - 1.0f;
    const float ringRadius = 0.56f * r, ringThickness = 0.28f * r;

    g.drawEllipse (centre.x - ringRadius, centre.y - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius, ringThickness);

    // The ring's stroke covers 0.42 r to 0.70 r and the teeth start at 0.644 r, inside it, so no
    // gap shows between them.
    const float toothStart = ringRadius + 0.3f * ringThickness;
    for (int i = 0; i < 8; ++i)
    {
        const float a = (float) i * 6.2831855f * 0.125f;
        const juce::Point<float> dir (std::sin (a), std::cos (a));
        g.drawLine ({ centre + dir * toothStart, centre + dir * r }, 0.32f * r);
    }
}

juce::String Gear::hint (juce::Point<float>) const
{
    return "settings: make the window bigger or smaller, and see which version you have";
}

} // namespace lumeth::ui
