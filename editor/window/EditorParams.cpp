/*
 * Carries values between the processor's parameters and the widgets. Writers wrap each change in a
 * begin and end gesture. syncFromParameters reads a fresh view, compares it with syncedView and
 * passes the differences on; as the timer also calls it, host automation and clicks reach the
 * widgets the same way. With force set, values are applied at once instead of being animated.
 */
#include "LumethEditor.h"

#include "Diagnostics.h"
#include "ui/Clock.h"
#include "ui/Palette.h"

using namespace lumeth;

juce::RangedAudioParameter& LumethEditor::parameter (const char* id) const
{
    auto* p = proc.parameters.getParameter (id);
    // The id must name an existing parameter; the assertion checks this in debug builds only.
    jassert (p != nullptr);
    return *p;
}

float LumethEditor::paramValue (const char* id) const
{
    return proc.parameters.getRawParameterValue (id)->load();
}

void LumethEditor::toggleParameter (const char* id)
{
    auto& p = parameter (id);
    p.beginChangeGesture();
    p.setValueNotifyingHost (p.getValue() > 0.5f ? 0.0f : 1.0f);
    p.endChangeGesture();
}

void LumethEditor::setParameterValue (const char* id, float plainValue)
{
    auto& p = parameter (id);
    const auto& range = p.getNormalisableRange();
    p.beginChangeGesture();
    // Takes a plain value such as a note or scale index, snaps it to a legal one and normalises it
    // for the host.
    p.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    p.endChangeGesture();
}

void LumethEditor::syncFromParameters (bool force)
{
    ParamView v;
    v.tone = juce::jlimit (0, 2, (int) paramValue (ParamIds::tone));
    v.root = (int) paramValue (ParamIds::root);
    v.scale = (int) paramValue (ParamIds::scale);
    v.key = paramValue (ParamIds::key) > 0.5f;
    v.custom = paramValue (ParamIds::custom) > 0.5f;
    v.midi = paramValue (ParamIds::midi) > 0.5f;
    v.move = paramValue (ParamIds::move) > 0.5f;
    v.mutelo = paramValue (ParamIds::mutelo) > 0.5f;
    v.mutehi = paramValue (ParamIds::mutehi) > 0.5f;
    v.mask = (std::uint16_t) proc.currentKeyMask();
    v.lo = paramValue (ParamIds::lo);
    v.hi = paramValue (ParamIds::hi);
    // MIDI counts as active only while its mask holds a note. With the switch on but an empty
    // mask, the keyboard still accepts clicks.
    v.midiActive = v.midi && proc.midiKeyMask.load() != 0;
    const double now = ui::nowSeconds();

    if (force || v.tone != syncedView.tone)
    {
        toneSlab.selectTone (v.tone, force, now);
        sharedUi.tone = v.tone;
        // Without force the accent is left alone, and easeColours moves it toward the new tone.
        if (force)
            sharedUi.accent = ui::toneAccent (v.tone);
    }

    if (force || v.key != syncedView.key)
    {
        if (force)
        {
            keyMode.snapTo (v.key);
            // snapTo leaves no movement for the timer to follow, so the case is placed here. After
            // retarget the timer moves it step by step.
            placeCase (caseRect (v.key));
        }
        else
        {
            keyMode.retarget (v.key, now);
        }

        keySwitch.setOn (v.key);
        customSwitch.setHidden (! v.key);
        midiSwitch.setHidden (! v.key);
        freqScale.setKeyOn (v.key);
        stage.repaint();
    }

    customSwitch.setOn (v.custom);
    midiSwitch.setOn (v.midi);
    // While a MIDI key is in force the keyboard shows it and a click could
    // only change what is hidden behind it: it takes no clicks and gives no hint.
    keys.setActive (v.key && ! v.midiActive);
    // The root is passed as -1 while a custom or MIDI mask decides the notes.
    keys.showKey (v.mask, (v.custom || v.midiActive) ? -1 : v.root, v.custom && ! v.midiActive);
    scaleRail.showScale (v.scale, v.custom || v.midi);
    modePick.setMove (v.move);
    muteLow.setMuted (v.mutelo);
    muteHigh.setMuted (v.mutehi);

    if (force || v.lo != syncedView.lo || v.hi != syncedView.hi)
        rangeZone.showRange (v.lo, v.hi, force);

    if (isDemoMode() && (force || loggedStateDiffers (v, syncedView)))
        logLine (stateLogLine (v, paramValue (ParamIds::heat)));

    // Stored last, because the comparisons above need the previous view.
    syncedView = v;
}
