/*
 * Turns clicks, picks and drags on the widgets into parameter writes, resizes and saved settings.
 * The wiring methods give the widgets lambdas that capture this, and most handlers write
 * parameters and then call syncFromParameters (false) to bring the widgets in line. Until that
 * call syncedView still holds the state before the click, and the handlers branch on it. Seam
 * drags are the exception: they write without a sync, and the next timer tick picks the change up.
 */
#include "LumethEditor.h"

#include "Diagnostics.h"
#include "EditorLayout.h"
#include "UiSettings.h"
#include "ui/FreqAxis.h"

using namespace lumeth;

namespace
{
    // Seam 0 is the low end; every other index maps to the high end.
    const char* seamParameter (int seam) { return seam == 0 ? ParamIds::lo : ParamIds::hi; }
}

void LumethEditor::wireCallbacks()
{
    muteLow.onClick = [this] { toggleParameter (ParamIds::mutelo); syncFromParameters (false); };
    muteHigh.onClick = [this] { toggleParameter (ParamIds::mutehi); syncFromParameters (false); };
    toneSlab.onPick = [this] (int row) { setParameterValue (ParamIds::tone, (float) row); syncFromParameters (false); };
    keySwitch.onClick = [this] { toggleParameter (ParamIds::key); syncFromParameters (false); };
    customSwitch.onClick = [this] { toggleCustom(); };
    midiSwitch.onClick = [this] { toggleParameter (ParamIds::midi); syncFromParameters (false); };
    keys.onNote = [this] (int note) { pressNote (note); };
    modePick.onPick = [this] (bool move) { setParameterValue (ParamIds::move, move ? 1.0f : 0.0f); syncFromParameters (false); };
    scaleRail.onPick = [this] (int index) { pickScale (index); };
    rangeZone.onDragStart = [this] (int seam) { beginSeamDrag (seam); };
    rangeZone.onDrag = [this] (int seam, float position) { dragSeam (seam, position); };
    rangeZone.onDragEnd = [this] (int seam) { endSeamDrag (seam); };
    rangeZone.onReset = [this] { resetRange(); };
}

void LumethEditor::wireSettingsCallbacks()
{
    gear.onClick = [this] { toggleSettings(); };
    settingsPanel.onScale = [this] (float scale) { choosePanelScale (scale); };
    settingsPanel.onClose = [this] { panelClosed(); };
}

void LumethEditor::wireGrip (ui::EdgeGrip& grip)
{
    grip.onDrag = [this] (float width) { gripDrag (width); };
    grip.onDragEnd = [this] { gripDragEnd(); };
}

void LumethEditor::toggleCustom()
{
    // Switching custom on first copies the current root and scale into the custom mask, so editing
    // starts from the notes already in use. It must come before the toggle and the sync, while
    // syncedView.custom still tells the old state.
    if (! syncedView.custom)
        proc.setCustomMask (scaleMask (syncedView.root, syncedView.scale));
    toggleParameter (ParamIds::custom);
    syncFromParameters (false);
}

void LumethEditor::pressNote (int note)
{
    if (! juce::isPositiveAndBelow (note, 12) || syncedView.midiActive)
        return;
    if (syncedView.custom)
    {
        // XOR flips just the bit of this note: mask 5 (notes 0 and 2) with note 2 becomes 1.
        // Pressing note 0 next would give 0, which is dropped, so the last note stays on.
        const int flipped = proc.customMask.load() ^ (1 << note);
        if (flipped != 0)
            proc.setCustomMask (flipped);
    }
    else
    {
        setParameterValue (ParamIds::root, (float) note);
    }
    syncFromParameters (false);
}

void LumethEditor::pickScale (int index)
{
    setParameterValue (ParamIds::scale, (float) index);
    // A picked scale takes over from custom and MIDI. Each is toggled only when on, so the toggle
    // can only turn it off.
    if (syncedView.custom)
        toggleParameter (ParamIds::custom);
    if (syncedView.midi)
        toggleParameter (ParamIds::midi);
    syncFromParameters (false);
}

void LumethEditor::beginSeamDrag (int seam)
{
    // Opens one gesture for the whole drag, so the host sees a single edit; endSeamDrag must close
    // it for the same seam.
    parameter (seamParameter (seam)).beginChangeGesture();
}

void LumethEditor::dragSeam (int seam, float position)
{
    auto& p = parameter (seamParameter (seam));
    const auto& range = p.getNormalisableRange();
    // The position becomes a frequency, is snapped to a legal value and only then normalised, as
    // the host call takes 0 to 1.
    p.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (ui::freqAt (position))));
}

void LumethEditor::endSeamDrag (int seam)
{
    parameter (seamParameter (seam)).endChangeGesture();
}

void LumethEditor::resetRange()
{
    for (auto* id : { ParamIds::lo, ParamIds::hi })
    {
        auto& p = parameter (id);
        p.beginChangeGesture();
        // getDefaultValue is already normalised, so it needs no conversion.
        p.setValueNotifyingHost (p.getDefaultValue());
        p.endChangeGesture();
    }
    syncFromParameters (false);
}

void LumethEditor::toggleSettings()
{
    if (! settingsPanel.isVisible())
    {
        settingsPanel.open();
        gear.panelOpen = true;
        gear.repaint();
        logLine ("settings open");
    }
    else
    {
        settingsPanel.setVisible (false);
        // Closing runs the panel's own onClose, wired to panelClosed, so the gear is reset in one
        // place.
        if (settingsPanel.onClose)
            settingsPanel.onClose();
    }
}

void LumethEditor::choosePanelScale (float scale)
{
    setScale (scale);
    setUiScale (scale);
}

void LumethEditor::panelClosed()
{
    gear.panelOpen = false;
    gear.repaint();
}

void LumethEditor::gripDrag (float width)
{
    // A width of 1140 over the 760 design units gives scale 1.5. Nothing is stored during the
    // drag; gripDragEnd stores the scale the window really reached.
    setScale (width / layout::designWidth);
}

void LumethEditor::gripDragEnd()
{
    setUiScale (currentScale);
    if (isDemoMode())
        logLine ("size saved " + juce::String (currentScale, 3));
}

void LumethEditor::openUpdatePage()
{
    upd::openUpdatePage (updateCheck->status(), openPage);
}

// Runs after the first paint; the editor may be gone by then.
void LumethEditor::attachGl (SafePointer<LumethEditor> editor)
{
    if (auto* e = editor.getComponent())
        e->openGlContext.attachTo (e->stage);
}
