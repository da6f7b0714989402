/*
 * Advances the editor by one timer tick. Parameters are synced first, then the key blend, case,
 * colours, hover and widgets move, and the scene is built from the results. The order matters, as
 * each stage reads what earlier ones wrote. Slower chores run on every fourth tick, and the last
 * step decides whether OpenGL should draw.
 */
#include "LumethEditor.h"

#include "DesignRect.h"
#include "Diagnostics.h"
#include "ControlsSnapshot.h"
#include "ui/Clock.h"

#include <atomic>
#include "ui/Easing.h"
#include "ui/Palette.h"

using namespace lumeth;

namespace
{
    constexpr float hoverTau = 0.06f, tintTau = 0.09f;
    // housekeeping tests for equality and runs when the count is 1 modulo 4, so this must be such
    // a number: 61 = 15 * 4 + 1.
    constexpr int demoBoundsTick = 61;

    // Counts the housekeeping ticks of every editor of the process while a
    // snapshot path is set; true once, on the tick the controls snapshot is due.
    bool countSnapTick()
    {
        static std::atomic<int> snapTicks { 0 };
        static const int due = controlsSnapshotTick (snapAtSeconds());
        if (due == neverSnapshotTick || snapTicks.load() >= due)
            return false;
        // With due at 3, the first two calls return false and the third true; after that the check
        // above stops the count.
        return ++snapTicks == due;
    }
}

void LumethEditor::timerCallback()
{
    const double now = ui::nowSeconds();
    // The limit keeps easings from leaping after a stall and from running backward if the clock
    // does.
    const float dt = (float) juce::jlimit (0.0, 0.1, now - lastTime);
    lastTime = now;
    ++tickCount;

    if (tickCount % 4 == 1)
        housekeeping();

    syncFromParameters (false);

    sharedUi.keyBlend = keyBlendAt (now);
    // Only the case uses the held value; the widgets read the blend as it is.
    const float kb = juce::jlimit (0.0f, 1.0f, sharedUi.keyBlend);

    const auto r = caseRectAtBlend (kb);
    if (r != caseArea)
        placeCase (r);

    easeColours (dt);
    trackHover();
    for (auto& t : hoverTracks)
        t.value = ui::easeToward (t.value, t.hover - 1.6f * t.press, dt, hoverTau);

    // Turning key mode on from rest makes the range active past the halfway point, 0.28 s into the
    // 0.56 s blend. Turning it off ends it at once, since the synced flag drops first.
    rangeZone.active = syncedView.key && sharedUi.keyBlend > 0.5f;
    tickWidgets (now, dt);

    buildScene (now);
    // Needs the pane rectangles, so it follows buildScene, which passes paneArea to the frame
    // builder.
    placeMuteButtons (dt);
    pacePicture (now);
}

// A paced picture repaints only when asked: on the ticks where a new picture
// is due or the last one's cost is still to be measured.
void LumethEditor::pacePicture (double now)
{
    auto& pacer = picture.pacing();
    // Switches continuous repainting only when the pacer's mode changes, not on each tick.
    if (pacer.paced() != pictureOnDemand)
    {
        pictureOnDemand = pacer.paced();
        openGlContext.setContinuousRepainting (! pictureOnDemand);
    }
    if (pacer.wantsFrame (now))
        openGlContext.triggerRepaint();
}

void LumethEditor::housekeeping()
{
    if (snapPath().isNotEmpty() && countSnapTick())
        writeControlsSnapshot();

    if (! frameDrawn.load())
        repaint();

    if (isDemoMode() && tickCount == demoBoundsTick)
        logLine ("editor at " + getScreenBounds().toString());

    const int count = updateCheck->changeCount();
    // Comparing a change count avoids comparing the status itself, and the chip is updated only on
    // news.
    if (count != updateCountSeen)
    {
        updateCountSeen = count;
        updateChip.showStatus (updateCheck->status());
    }
}

void LumethEditor::writeControlsSnapshot()
{
    const auto image = stage.createComponentSnapshot (stage.getLocalBounds(), true, currentScale);
    writePngReplacing (image, controlsSnapshotFile (snapPath()));
}

void LumethEditor::easeColours (float dt)
{
    const auto target = ui::toneAccent (sharedUi.tone);
    // The ease lands exactly on its target, so this becomes false and the repaints stop.
    if (sharedUi.accent != target)
    {
        sharedUi.accent = easeAccentToward (sharedUi.accent, target, dt);
        // What paints in the accent without a tick of its own.
        if (gear.panelOpen)
            gear.repaint();
        if (settingsPanel.isVisible())
            settingsPanel.repaint();
    }

    const auto second = ui::toneSecond (sharedUi.tone);
    const float goal[3] { second.getFloatRed(), second.getFloatGreen(), second.getFloatBlue() };
    for (int c = 0; c < 3; ++c)
        tint[c] = ui::easeToward (tint[c], goal[c], dt, tintTau);

    // Kept outside the block above because a forced sync sets the accent directly, with no easing
    // for that block to notice.
    if (updateChip.chipColour != sharedUi.accent)
    {
        updateChip.chipColour = sharedUi.accent;
        updateChip.repaint();
    }
}

void LumethEditor::trackHover()
{
    auto flags = [] (HoverTrack& t, bool hover, bool press)
    {
        t.hover = hover ? 1.0f : 0.0f;
        t.press = press ? 1.0f : 0.0f;
    };
    flags (hoverTracks[track::toneSlab], toneSlab.isMouseOver (false), toneSlab.isMouseButtonDown (false));
    juce::Component* knobs[3] { &heatKnob, &densityKnob, &mixKnob };
    for (int k = 0; k < 3; ++k)
        flags (hoverTracks[track::firstKnob + k], knobs[k]->isMouseOver (false), knobs[k]->isMouseButtonDown (false));
    for (int i = 0; i < 12; ++i)
        flags (hoverTracks[track::firstKey + i], keys.hovered == i, keys.pressed == i);
    // A dragged seam counts as hovered even when the mouse has left it, so its target stays at 1 -
    // 1.6 = -0.6 for the whole drag.
    for (int seam = 0; seam < 2; ++seam)
        flags (hoverTracks[track::lowSeam + seam], rangeZone.hovered == seam || rangeZone.dragged == seam,
               rangeZone.dragged == seam);
}

// Every widget eases its own values toward the targets the sync gave it, in
// the order the picture and the paint rely on.
void LumethEditor::tickWidgets (double now, float dt)
{
    rangeZone.tick (dt);
    // Reads the seam positions that the tick above has just moved; the other order would leave the
    // scale one tick behind.
    freqScale.follow (rangeZone.loPos, rangeZone.hiPos, rangeZone.activeSeam(), sharedUi.keyBlend, sharedUi.accent);

    float appear[KeyModeAnimation::keyCount];
    // Uses the same time as buildScene, so the painted keys and the picture agree on how far each
    // key has appeared.
    for (int i = 0; i < KeyModeAnimation::keyCount; ++i)
        appear[i] = keyMode.keyAnim (i, now);
    keys.tick (dt, appear);

    toneSlab.tick (dt);
    for (auto* knob : { &heatKnob, &densityKnob, &mixKnob })
    {
        knob->advanceReset (ui::nowSeconds());
        knob->repaintIfChanged();
    }
    for (auto* s : { &keySwitch, &customSwitch, &midiSwitch })
        s->tick (dt);
    scaleRail.tick (dt);
    modePick.tick (dt);
    muteLow.easeAmount (dt);
    muteHigh.easeAmount (dt);
}

void LumethEditor::placeMuteButtons (float dt)
{
    ui::MuteButton* buttons[2] { &muteLow, &muteHigh };
    for (int i = 0; i < 2; ++i)
    {
        auto& b = *buttons[i];
        const auto pane = paneArea[i];
        // Set before the button's own tick, so that tick works with the visibility of this frame.
        b.visibility = muteVisibility (pane.getWidth(), sharedUi.keyBlend);
        const auto bounds = muteButtonBounds (pane);
        if (bounds != b.getBounds())
            b.setBounds (bounds);
        b.tick (dt);
    }
}
