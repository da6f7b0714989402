/*
 * Finds the hint for whatever lies under the mouse and repaints the hint strip only when the text
 * changes. mouseMove converts the position to stage units, and hintAt climbs from the deepest
 * component to the nearest one that offers hints. An empty result makes hintLineText fall back to
 * the idle text.
 */
#include "LumethEditor.h"

#include "EditorLayout.h"
#include "EditorTexts.h"

using namespace lumeth;

juce::String LumethEditor::hintAt (juce::Component* c, juce::Point<float> stagePoint) const
{
    // Outside the stage there is no component to ask.
    for (auto* at = c; at != nullptr && at != &stage; at = at->getParentComponent())
        if (auto* hinted = dynamic_cast<const ui::Hinted*> (at))
            return hinted->hint (at->getLocalPoint (&stage, stagePoint));
    return {};
}

juce::String LumethEditor::hintLineText() const
{
    return hintShown.isNotEmpty() ? hintShown : juce::String (texts::idleHint);
}

void LumethEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (&stage).position;
    auto* c = stage.getComponentAt ((int) p.x, (int) p.y);
    const auto text = hintAt (c, p);
    if (text != hintShown)
    {
        hintShown = text;
        repaintHintStrip();
    }
}

void LumethEditor::mouseDrag (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void LumethEditor::mouseExit (const juce::MouseEvent& e)
{
    // Leaving one component for another inside the stage is no real exit; clearing here would make
    // the hint flicker.
    if (stage.getScreenBounds().contains (e.getScreenPosition()))
        return;
    if (hintShown.isNotEmpty())
    {
        hintShown.clear();
        repaintHintStrip();
    }
}

void LumethEditor::repaintHintStrip()
{
    const int w = juce::jmin (stage.getWidth(), layout::hintStripWidth);
    // With a full-height stage the strip is 512 - 468 = 44 units high.
    const int h = juce::jmin (stage.getHeight(), (int) layout::designHeight) - layout::hintStripTop;
    if (w > 0 && h > 0)
        stage.repaint (0, layout::hintStripTop, w, h);
}
