/*
 * Carries values both ways between the processor's parameters and the editor's widgets. Edits go
 * out through the host-notifying calls, wrapped in a change gesture. In the other direction
 * syncFromParameters takes a snapshot, updates the widgets from it and keeps it in paramView,
 * against which the next call detects changes. A forced sync puts things straight into their final
 * state, while an ordinary one starts animations.
 */
#include "LumethEditor.h"

#include "DesignRect.h"
#include "Diagnostics.h"
#include "ui/Clock.h"
#include "ui/FreqAxis.h"
#include "ui/Palette.h"

using namespace lumeth;

// The id must name an existing parameter: the assertion acts only in debug builds, and the pointer
// is dereferenced either way.
juce::RangedAudioParameter& LumethEditor::parameter (const char* id) const
{
    auto* p = proc.parameters.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

// Gives the value in the parameter's own units, unlike getValue(), which is normalised to 0..1.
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
    // Snaps in plain units first and normalises afterwards, because the host call expects 0..1.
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
    // Needs both the switch and at least one bit in the MIDI mask; with the switch on and an empty
    // mask, the keyboard stays editable.
    v.midiActive = v.midi && proc.midiKeyMask.load() != 0;
    const double now = ui::nowSeconds();

    if (force || v.tone != paramView.tone)
    {
        toneSlab.selectTone (v.tone, force, now);
        uiState.tone = v.tone;
        if (force)
            uiState.accent = ui::toneAccent (v.tone);
    }

    if (force || v.key != paramView.key)
    {
        const float t = v.key ? 1.0f : 0.0f;
        // The values in view are all read before the animation fields below are overwritten, so a
        // switch flipped halfway starts from what is shown.
        const float shownBlend = force ? t : keyBlendAt (now);
        float shownKeys[12];
        for (int i = 0; i < 12; ++i)
            shownKeys[i] = force ? t : keyAnim (i, now);

        keyBlendFrom = shownBlend;
        // A start time far in the past makes a forced change count as long finished.
        keyBlendStart = force ? -1.0e9 : now;
        keyBlendTo = t;
        for (int i = 0; i < 12; ++i)
            keyAnimFrom[i] = shownKeys[i];
        keyAnimTo = t;
        if (force)
        {
            keyAnimStart = -1.0e9;
            caseArea = caseRect (v.key);
            rangeZone.setBounds (outerIntRect (caseArea));
        }
        else
        {
            keyAnimStart = now;
        }

        keySwitch.isOn = v.key;
        customSwitch.hidden = ! v.key;
        midiSwitch.hidden = ! v.key;
        freqScale.keyOn = v.key;
        freqScale.repaint();
        stage.repaint();
    }

    customSwitch.isOn = v.custom;
    midiSwitch.isOn = v.midi;
    // While a MIDI key is in force the keyboard shows it and a click could
    // only change what is hidden behind it: it takes no clicks and gives no hint.
    keys.active = v.key && ! v.midiActive;
    keys.customEdit = v.custom && ! v.midiActive;
    keys.mask = v.mask;
    // -1 means no root is passed on, since a custom or MIDI mask does not come from root and
    // scale.
    keys.rootNote = (v.custom || v.midiActive) ? -1 : v.root;
    scaleRail.scaleIndex = v.scale;
    modePick.moveOn = v.move;
    muteLow.muted = v.mutelo;
    muteHigh.muted = v.mutehi;
    scaleRail.overridden = v.custom || v.midi;

    if (force || v.lo != paramView.lo || v.hi != paramView.hi)
    {
        // An ordinary change moves only the targets; the positions jump along only when forced.
        rangeZone.loTarget = ui::logPos (v.lo);
        rangeZone.hiTarget = ui::logPos (v.hi);
        if (force)
        {
            rangeZone.loPos = rangeZone.loTarget;
            rangeZone.hiPos = rangeZone.hiTarget;
        }
    }

    if (isDemoMode() && (force || loggedStateDiffers (v, paramView)))
        logLine (stateLogLine (v, paramValue (ParamIds::heat)));

    // Stored last, because the comparisons above and the log check need the previous snapshot.
    paramView = v;
}
