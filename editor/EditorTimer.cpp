/*
 * Moves the editor on by one timer tick: the parameters are synced first, then animated values are
 * advanced, the scene is built, and last a picture frame may be requested. Motion comes in two
 * kinds. The key blends are worked out from absolute time and a stored start, so a late tick still
 * lands in the right place, while hover, glow, tint and mute values step by dt from where they
 * are. Slower chores share housekeeping, which runs on one tick in four.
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
    constexpr double blendOnSeconds = 0.56, blendOffSeconds = 0.42;
    constexpr double keyInDelay = 0.04, keyInSeconds = 0.46;
    constexpr double keyOutDelay = 0.02, keyOutSeconds = 0.3;
    constexpr float hoverTau = 0.06f, seamTau = 0.07f, glowTau = 0.07f, tintTau = 0.09f, muteTau = 0.08f;
    // Must leave remainder 1 when divided by 4, as 61 does, because housekeeping tests it and runs
    // on ticks 1, 5, 9 and so on; 60 would never match.
    constexpr int demoBoundsTick = 61;

    // Counts the housekeeping ticks of every editor of the process while a
    // snapshot path is set; true once, on the tick the controls snapshot is due.
    bool countSnapTick()
    {
        static std::atomic<int> snapTicks { 0 };
        static const int due = controlsSnapshotTick (snapAtSeconds());
        // Stopping here keeps the count from growing without end. The atomic increment below gives
        // each caller its own number, so a single caller sees equality: 4 seconds makes due 15 x 4
        // + 10, the 70th counted tick.
        if (due == neverSnapshotTick || snapTicks.load() >= due)
            return false;
        return ++snapTicks == due;
    }
}

float LumethEditor::keyBlendAt (double t) const
{
    const double d = keyBlendTo > 0.5f ? blendOnSeconds : blendOffSeconds;
    return timedBlend (t, keyBlendStart, keyBlendFrom, keyBlendTo, d);
}

float LumethEditor::keyAnim (int key, double t) const
{
    const bool in = keyAnimTo > 0.5f;
    // Switching on starts rank 0 at once and rank 11 after 0.44 s; switching off runs the other
    // way, rank 11 first and rank 0 after 0.22 s.
    const double delay = in ? keyRank[key] * keyInDelay : (11 - keyRank[key]) * keyOutDelay;
    return timedBlend (t - delay, keyAnimStart, keyAnimFrom[key], keyAnimTo, in ? keyInSeconds : keyOutSeconds);
}

void LumethEditor::timerCallback()
{
    const double now = ui::nowSeconds();
    // A stall of 2 s counts as 0.1 s, so eased values do not jump, and a clock that steps back
    // counts as 0.
    const float dt = (float) juce::jlimit (0.0, 0.1, now - lastTime);
    lastTime = now;
    ++tickCount;

    if (tickCount % 4 == 1)
        housekeeping();

    syncFromParameters (false);

    uiState.keyBlend = keyBlendAt (now);
    // Only the geometry gets the blend held to 0..1; uiState keeps the value as computed.
    const float kb = juce::jlimit (0.0f, 1.0f, uiState.keyBlend);

    const auto r = caseRectAtBlend (kb);
    if (r != caseArea)
    {
        caseArea = r;
        const auto bounds = outerIntRect (r);
        // The float area can change while its integer bounds stay the same, so the component is
        // moved on its own test.
        if (bounds != rangeZone.getBounds())
            rangeZone.setBounds (bounds);
    }

    easeColours (dt);
    trackHover();
    // The target is 1 under the pointer, 0 at rest and 1 - 1.6 = -0.6 when hovered and pressed, so
    // a press swings past the rest value.
    for (auto& t : hoverTracks)
        t.value = ui::easeToward (t.value, t.hover - 1.6f * t.press, dt, hoverTau);

    // Turning the key on activates the zone only past the halfway point of the blend; turning it
    // off deactivates it at once.
    rangeZone.active = paramView.key && uiState.keyBlend > 0.5f;
    easeSeams (dt);
    updateKeys (now, dt);
    toneSlab.tick (dt);
    stepKnobs();
    keySwitch.tick (dt);
    customSwitch.tick (dt);
    midiSwitch.tick (dt);
    scaleRail.tick (dt);
    modePick.tick (dt);

    muteAmount[0] = ui::easeToward (muteAmount[0], paramView.mutelo ? 1.0f : 0.0f, dt, muteTau);
    muteAmount[1] = ui::easeToward (muteAmount[1], paramView.mutehi ? 1.0f : 0.0f, dt, muteTau);

    buildScene (now);
    placeMuteButtons (dt);
    // Comes after buildScene so that a requested frame follows this tick's scene.
    pacePicture (now);
}

// A paced picture repaints only when asked: on the ticks where a new picture
// is due or the last one's cost is still to be measured.
void LumethEditor::pacePicture (double now)
{
    auto& pacer = picture.pacing();
    if (pacer.paced() != pictureOnDemand)
    {
        pictureOnDemand = pacer.paced();
        glContext.setContinuousRepainting (! pictureOnDemand);
    }
    if (pacer.wantsFrame (now))
        glContext.triggerRepaint();
}

void LumethEditor::housekeeping()
{
    // The order of the tests matters: without a path the shared count does not advance.
    if (snapPath().isNotEmpty() && countSnapTick())
        writeControlsSnapshot();

    if (! glFrameDrawn.load())
        repaint();

    if (isDemoMode() && tickCount == demoBoundsTick)
        logLine ("editor at " + getScreenBounds().toString());

    const int count = updater->changeCount();
    if (count != lastUpdateCount)
    {
        // Starts at -1, so a first count of 0 already shows the status.
        lastUpdateCount = count;
        updateChip.showStatus (updater->status());
    }
}

void LumethEditor::writeControlsSnapshot()
{
    // Scaled like the window: the 760 by 512 stage at scale 1.5 gives an image of 1140 by 768.
    const auto image = stage.createComponentSnapshot (stage.getLocalBounds(), true, windowScale);
    writePngReplacing (image, controlsSnapshotFile (snapPath()));
}

void LumethEditor::easeColours (float dt)
{
    const auto target = ui::toneAccent (uiState.tone);
    if (uiState.accent != target)
    {
        uiState.accent = easeAccentToward (uiState.accent, target, dt);
        // What paints in the accent without a tick of its own.
        if (gear.panelOpen)
            gear.repaint();
        if (settingsPanel.isVisible())
            settingsPanel.repaint();
    }

    const auto second = ui::toneSecond (uiState.tone);
    const float goal[3] { second.getFloatRed(), second.getFloatGreen(), second.getFloatBlue() };
    for (int c = 0; c < 3; ++c)
        tint[c] = ui::easeToward (tint[c], goal[c], dt, tintTau);

    // Compared with the chip's own copy, outside the branch above, so an accent changed elsewhere
    // reaches the chip too.
    if (updateChip.chipColour != uiState.accent)
    {
        updateChip.chipColour = uiState.accent;
        updateChip.repaint();
    }
}

void LumethEditor::trackHover()
{
    // Sets only the targets; timerCallback eases the shown values right afterwards.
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
    // A dragged seam counts as hovered even when the pointer has left it.
    for (int seam = 0; seam < 2; ++seam)
        flags (hoverTracks[track::lowSeam + seam], rangeZone.hovered == seam || rangeZone.dragged == seam,
               rangeZone.dragged == seam);
}

void LumethEditor::easeSeams (float dt)
{
    // Holding either seam stops the easing of both, so the hand is not pulled towards the targets.
    if (rangeZone.dragged < 0)
    {
        rangeZone.loPos = ui::easeToward (rangeZone.loPos, rangeZone.loTarget, dt, seamTau);
        rangeZone.hiPos = ui::easeToward (rangeZone.hiPos, rangeZone.hiTarget, dt, seamTau);
    }
    const int activeSeam = rangeZone.dragged >= 0 ? rangeZone.dragged : rangeZone.hovered;

    // freqScale keeps the values it was last given, and any difference from them is what triggers
    // a repaint.
    if (freqScale.loPos != rangeZone.loPos || freqScale.hiPos != rangeZone.hiPos
        || freqScale.activeSeam != activeSeam || freqScale.paintedKeyBlend != uiState.keyBlend
        || freqScale.paintedAccent != uiState.accent)
    {
        freqScale.loPos = rangeZone.loPos;
        freqScale.hiPos = rangeZone.hiPos;
        freqScale.activeSeam = activeSeam;
        freqScale.paintedKeyBlend = uiState.keyBlend;
        freqScale.paintedAccent = uiState.accent;
        freqScale.repaint();
    }
}

void LumethEditor::updateKeys (double now, float dt)
{
    bool labelsChanged = false;
    for (int i = 0; i < 12; ++i)
    {
        float label = 0.0f;
        if (i == keys.rootNote && ! keys.customEdit)
        {
            keyGlow[i] = ui::easeToward (keyGlow[i], 5.0f, dt, glowTau);
            // The label fades in over the last quarter of the key's animation: 0.75 maps to 0,
            // 0.875 to 0.5 and 1 to 1.
            label = ui::smoothstep01 ((keyAnim (i, now) - 0.75f) * 4.0f);
        }
        else
        {
            const bool inKey = ((keys.mask >> i) & 1) != 0;
            keyGlow[i] = ui::easeToward (keyGlow[i], inKey ? 2.0f : 0.06f, dt, glowTau);
        }
        // A smaller difference is not stored, so slow changes add up until they pass the threshold
        // instead of being lost.
        if (std::abs (label - keys.labelAlpha[i]) > 0.001f)
        {
            keys.labelAlpha[i] = label;
            labelsChanged = true;
        }
    }
    if (labelsChanged)
        keys.repaint();
}

void LumethEditor::stepKnobs()
{
    for (auto* knob : { &heatKnob, &densityKnob, &mixKnob })
    {
        knob->advanceReset (ui::nowSeconds());
        knob->repaintIfChanged();
    }
}

void LumethEditor::placeMuteButtons (float dt)
{
    lumeth::ui::MuteButton* buttons[2] { &muteLow, &muteHigh };
    for (int i = 0; i < 2; ++i)
    {
        auto& b = *buttons[i];
        const auto pane = paneArea[i];
        b.visibility = muteVisibility (pane.getWidth(), uiState.keyBlend);
        const auto bounds = muteButtonBounds (pane);
        if (bounds != b.getBounds())
            b.setBounds (bounds);
        b.tick (dt);
    }
}
