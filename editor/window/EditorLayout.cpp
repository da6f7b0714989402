/*
 * Lays the widgets out in fixed design units and leaves the scaling to one transform on the stage.
 * setScale only sets the window size; resized then derives currentScale from the size actually
 * given, so the host's resizes and the editor's own follow the same path.
 */
#include "LumethEditor.h"

#include "EditorLayout.h"

#include "DesignRect.h"
#include "Diagnostics.h"
#include "UiSettings.h"

namespace lumeth::layout
{

juce::Point<int> sizeForScale (float scale)
{
    const float s = holdUiScale ((double) scale);
    // Scale 1.5 gives 1140 by 768.
    return { juce::roundToInt (designWidth * s), juce::roundToInt (designHeight * s) };
}

float scaleForSize (int width, int height, float previous)
{
    // A 1520 by 512 window has ratios 2 and 1, so scale 1 is used and the full height still fits.
    // A zero side gives 0, which falls back to the previous scale.
    const float s = juce::jmin ((float) height / designHeight, (float) width / designWidth);
    return s > 0.0f ? s : previous;
}

void switchRowBounds (const float (&widths)[3], juce::Rectangle<int> (&bounds)[3])
{
    const float total = widths[0] + widths[1] + widths[2];
    // Widths of 50, 60 and 40 leave 43.8 of the 193.8 units, so each gap is 21.9 and the last
    // switch ends at the row's right edge.
    const float gap = (switchRow.getWidth() - total) / 2.0f;
    float x = switchRow.getX();
    for (int i = 0; i < 3; ++i)
    {
        bounds[i] = outerIntRect ({ x, switchRow.getY(), widths[i], switchRow.getHeight() });
        x += widths[i] + gap;
    }
}

} // namespace lumeth::layout

using namespace lumeth;

void LumethEditor::setScale (float scale)
{
    const auto size = layout::sizeForScale (scale);
    setSize (size.x, size.y);
}

void LumethEditor::resized()
{
    // Sizes that arrive before layoutReady is set are ignored.
    if (! layoutReady)
        return;

    currentScale = layout::scaleForSize (getWidth(), getHeight(), currentScale);
    stage.setBounds (0, 0, (int) layout::designWidth, (int) layout::designHeight);
    stage.setTransform (juce::AffineTransform::scale (currentScale));

    // Only a visible change of scale is worth repainting the panel for.
    if (std::abs (currentScale - settingsPanel.shownScale) > 0.001f)
    {
        settingsPanel.shownScale = currentScale;
        settingsPanel.repaint();
    }

    if (isDemoMode())
        logLine ("resized " + juce::String (getWidth()) + "x" + juce::String (getHeight())
                 + " scale " + juce::String (currentScale, 3));

    // An empty case has not been placed yet and takes its key mode position. Otherwise the current
    // one is kept, so a resize during the blend causes no jump.
    placeCase (caseArea.isEmpty() ? caseRectFor (syncedView.key) : caseArea);
    layoutWidgets();

    updateChip.setBounds (layout::updateChip);
    gear.setBounds (outerIntRect (layout::gear));
    settingsPanel.setBounds (layout::settingsPanel);
    settingsPanel.card = layout::settingsCard;
    gripRight.setBounds (layout::gripRight);
    gripBottom.setBounds (layout::gripBottom);
    gripCorner.setBounds (layout::gripCorner);
}

// The case, blended between key off and on, is the range display's bounds:
// the one place both are set.
void LumethEditor::placeCase (juce::Rectangle<float> r)
{
    caseArea = r;
    const auto bounds = outerIntRect (r);
    // The blend moves the case by fractions of a unit; steps that round to the same integer bounds
    // leave the component alone.
    if (bounds != rangeZone.getBounds())
        rangeZone.setBounds (bounds);
}

void LumethEditor::layoutWidgets()
{
    const std::pair<juce::Component*, juce::Rectangle<float>> table[] {
        { &toneSlab, layout::toneSlab },
        { &heatKnob, layout::knobs[0] },
        { &densityKnob, layout::knobs[1] },
        { &mixKnob, layout::knobs[2] },
        { &keys, layout::keys },
        { &modePick, layout::modePick },
        { &scaleRail, layout::scaleRail },
        { &freqScale, layout::freqScale },
    };
    for (const auto& [widget, area] : table)
        widget->setBounds (outerIntRect (area));

    ui::Switch* switches[3] { &keySwitch, &customSwitch, &midiSwitch };
    float widths[3] {};
    for (int i = 0; i < 3; ++i)
        widths[i] = switches[i]->designWidth();
    juce::Rectangle<int> bounds[3];
    layout::switchRowBounds (widths, bounds);
    for (int i = 0; i < 3; ++i)
        switches[i]->setBounds (bounds[i]);

    // Must come last: the key ranks are computed from the bounds just given to the key switch and
    // the keyboard.
    layoutKeys();
}
