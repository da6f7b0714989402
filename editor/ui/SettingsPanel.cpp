/*
 * Lays out the settings card, hit-tests it and turns clicks into callbacks. Painting and
 * hit-testing derive their equal columns from the same inset text area, so labels and click
 * targets move together when the card's rectangle changes. A chosen scale is only reported: the
 * highlighted cell follows shownScale, which nothing here writes. The shared UI record is read
 * through a pointer the panel doesn't own, so it must outlive the panel.
 */
#include "SettingsPanel.h"

#include "Palette.h"
#include "UiFont.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    constexpr float padX = 15.2f, padY = 12.16f;
    constexpr float rowHeight = 18.24f;         // title row and cell labels
    constexpr float cellTop = 27.36f;           // label boxes, below the text area's top
    constexpr float hitAbove = 4.56f;           // a click just above a label still counts
    constexpr float hitHeight = 27.36f;
    constexpr float footerHeight = 15.2f;
    constexpr float tickLength = 7.6f;

    // The tolerance absorbs float error, and since neighbouring scales are at least 0.15 apart, at
    // most one cell matches. A size reached by dragging, such as 1.2, matches none.
    bool isChosen (float shown, float scale) { return std::abs (shown - scale) < 0.01f; }

    juce::String percent (float scale) { return juce::String (juce::roundToInt (scale * 100.0f)); }
}

SettingsPanel::SettingsPanel (const UiState* state)
    : ui (state)
{
}

juce::Rectangle<float> SettingsPanel::textArea() const
{
    // The clamps give a card narrower than 30.4 units a width of zero, not a negative one; cellAt
    // then finds no cell, because a zero-width box contains no point.
    return { card.getX() + padX, card.getY() + padY,
             juce::jmax (card.getWidth() - 2.0f * padX, 0.0f),
             juce::jmax (card.getHeight() - 2.0f * padY, 0.0f) };
}

void SettingsPanel::open()
{
    hovered = -1;
    setVisible (true);
    toFront (false);
    repaint();
}

int SettingsPanel::cellAt (juce::Point<float> p) const
{
    const auto area = textArea();
    const float c = area.getWidth() / (float) numScales;
    for (int i = 0; i < numScales; ++i)
    {
        // The box runs from 22.8 to 50.16 below the area's top, 4.56 beyond the label both above
        // and below. Its right edge is exclusive, so a shared edge belongs to the right-hand cell.
        const juce::Rectangle<float> box (area.getX() + (float) i * c,
                                          area.getY() + cellTop - hitAbove, c, hitHeight);
        if (box.contains (p))
            return i;
    }
    return -1;
}

void SettingsPanel::mouseMove (const juce::MouseEvent& e)
{
    const int i = cellAt (e.position);
    if (i != hovered)
    {
        hovered = i;
        repaint();
    }
    setMouseCursor (i >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SettingsPanel::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void SettingsPanel::mouseDown (const juce::MouseEvent& e)
{
    // Cells are tested before the card because they lie inside it. Picking one leaves the panel
    // open.
    const int i = cellAt (e.position);
    if (i >= 0)
    {
        if (onScale)
            onScale (panelScales[i]);
        return;
    }
    if (card.contains (e.position) || ! isVisible())
        return;

    // Hidden before the callback runs, so onClose already finds the panel closed.
    setVisible (false);
    if (onClose)
        onClose();
}

void SettingsPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x59000000));
    // The shadow reaches 3.04 past the left and right edges and 6.08 below, with nothing above;
    // the card painted next covers its middle.
    g.fillRoundedRectangle ({ card.getX() - 3.04f, card.getY(),
                              juce::jmax (card.getWidth() + 6.08f, 0.0f), juce::jmax (card.getHeight() + 6.08f, 0.0f) },
                            12.16f);

    g.setColour (juce::Colour (0xFF0C0D11));
    g.fillRoundedRectangle (card, 10.64f);

    g.setColour (juce::Colour (0x17FFFFFF));
    g.drawRoundedRectangle ({ card.getX() + 0.5f, card.getY() + 0.5f,
                              juce::jmax (card.getWidth() - 1.0f, 0.0f), juce::jmax (card.getHeight() - 1.0f, 0.0f) },
                            10.64f, 1.0f);

    const auto area = textArea();
    const juce::Rectangle<float> titleRow (area.getX(), area.getY(), area.getWidth(), rowHeight);
    g.setColour (inkMid);
    g.setFont (uiFont (UiFace::label, 13.3f));
    g.drawText ("window size", titleRow, juce::Justification::centredLeft, false);
    g.setFont (uiFont (UiFace::mono, 11.4f));
    g.drawText (percent (shownScale) + "%", titleRow, juce::Justification::centredRight, false);

    const juce::Colour accent = ui->accent;
    const float c = area.getWidth() / (float) numScales;
    g.setFont (uiFont (UiFace::mono, 12.16f));
    for (int i = 0; i < numScales; ++i)
    {
        const float s = panelScales[i];
        const bool chosen = isChosen (shownScale, s);
        const juce::Rectangle<float> box (area.getX() + (float) i * c, area.getY() + cellTop, c, rowHeight);

        g.setColour (chosen ? accent : (i == hovered ? ink : inkMid));
        g.drawText (percent (s), box, juce::Justification::centred, false);

        g.setColour (chosen ? accent : juce::Colour (0x40FFFFFF));
        // Rounding x starts the 1-unit tick on a whole coordinate. The chosen tick is 6.46 long,
        // the others 3.42.
        g.fillRect (juce::Rectangle<float> (std::round (box.getCentreX()), box.getBottom() + 1.52f,
                                            1.0f, (chosen ? 0.85f : 0.45f) * tickLength));
    }

    const juce::Rectangle<float> footer (area.getX(), area.getBottom() - footerHeight, area.getWidth(), footerHeight);
    g.setColour (inkDark.brighter (0.4f));
    g.setFont (uiFont (UiFace::label, 11.4f));
    g.drawText ("or drag the bottom right corner", footer, juce::Justification::centredLeft, false);
    g.setFont (uiFont (UiFace::mono, 10.64f));
    g.drawText (juce::String ("lumeth ") + JucePlugin_VersionString, footer, juce::Justification::centredRight, false);
}

} // namespace lumeth::ui
