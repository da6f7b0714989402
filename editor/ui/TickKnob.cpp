/*
 * Turns pointer, wheel and key input into gesture-wrapped changes of one parameter and draws its
 * value as a ring of ticks. The parameter holds the current value; drags and glides keep just
 * their starting point and compute from it. A glide moves only when advanceReset is called, and
 * changes made elsewhere, such as by the host, show up when repaintIfChanged compares the
 * parameter with what was last painted.
 */
#include "TickKnob.h"

#include "Clock.h"
#include "Easing.h"
#include "Palette.h"
#include "UiFont.h"

#include <cmath>

namespace lumeth::ui
{

TickKnob::TickKnob (juce::RangedAudioParameter* param, const juce::String& labelName,
                    const juce::String& hint, UiState* state)
    : parameter (param), name (labelName), hintText (hint), uiState (state)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setWantsKeyboardFocus (true);
}

TickKnob::~TickKnob()
{
    // A knob destroyed mid-drag or mid-glide still ends its gesture here, so the parameter must
    // outlive the knob.
    endGestures();
}

void TickKnob::setValue (float v)
{
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, v));
}

void TickKnob::stopReset()
{
    if (! resetRuns())
        return;
    // Cleared before the gesture ends, so a parameter listener that calls back into the knob can't
    // end it twice.
    resetStart = -1.0;
    parameter->endChangeGesture();
}

void TickKnob::endGestures()
{
    stopReset();
    if (dragging)
    {
        dragging = false;
        parameter->endChangeGesture();
    }
}

void TickKnob::advanceReset (double now)
{
    if (! resetRuns())
        return;
    const float r = (float) juce::jlimit (0.0, 1.0, (now - resetStart) / resetSeconds);
    // A late call is capped at r = 1, and the final value is sent before the gesture closes. Going
    // from 0.2 to a default of 0.6, an eased fraction of 0.5 gives 0.4.
    setValue (resetFrom + easeInOutCubic (r) * (parameter->getDefaultValue() - resetFrom));
    if (r >= 1.0f)
        stopReset();
}

bool TickKnob::needsRepaint() const
{
    return parameter->getValue() != paintedValue || uiState->accent != paintedAccent
           || uiState->tone != paintedTone;
}

void TickKnob::repaintIfChanged()
{
    if (needsRepaint())
        repaint();
}

void TickKnob::nudge (float delta)
{
    if (dragging)
        return;
    stopReset();
    parameter->beginChangeGesture();
    setValue (parameter->getValue() + delta);
    parameter->endChangeGesture();
}

void TickKnob::mouseDown (const juce::MouseEvent& e)
{
    endGestures();
    parameter->beginChangeGesture();
    dragging = true;
    dragStartY = e.position.y;
    dragStartValue = parameter->getValue();
}

void TickKnob::mouseDrag (const juce::MouseEvent& e)
{
    // Measured from the press, not the last event: 34 units up from 0.5 gives 0.5 + 34 / 170 =
    // 0.7. After dragging 120 units up from 0.5, the value stays at 1 until the pointer is back
    // within 85.
    if (dragging)
        setValue ((dragStartY - e.position.y) / dragRange + dragStartValue);
}

void TickKnob::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    dragging = false;
    parameter->endChangeGesture();
}

void TickKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    // Closes a drag that the click itself has opened; a mouseUp arriving afterwards finds dragging
    // false and does nothing.
    endGestures();
    parameter->beginChangeGesture();
    resetFrom = parameter->getValue();
    resetStart = nowSeconds();
}

void TickKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        nudge (step);
    else if (wheel.deltaY < 0.0f)
        nudge (-step);
}

bool TickKnob::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
    {
        nudge (-step);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        nudge (step);
        return true;
    }
    return false;
}

void TickKnob::paint (juce::Graphics& g)
{
    const float v = parameter->getValue();
    paintedValue = v;
    paintedAccent = uiState->accent;
    paintedTone = uiState->tone;
    // Index of the white marker tick: at v = 0.5 it is 12, so ticks 0 to 11 are coloured. At v = 1
    // it is 24, the last tick. Below 0.004 even the first tick stays dim.
    const int lit = juce::roundToInt (v * 24.0f);
    const bool any = v >= 0.004f;

    const juce::PathStrokeType stroke (1.5884f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path all;
    for (int i = 0; i < numTicks; ++i)
    {
        // With y pointing down, 135 degrees is lower left and the angle runs clockwise: tick 12
        // points straight up and tick 24 lower right.
        const float angle = juce::degreesToRadians (135.0f + 270.0f * (float) i / 24.0f);
        const float c = std::cos (angle), s = std::sin (angle);
        juce::Path segment;
        segment.startNewSubPath (centre + 28.88f * c, centre + 28.88f * s);
        segment.lineTo (centre + 33.934f * c, centre + 33.934f * s);
        tickPaths[i].clear();
        stroke.createStrokedPath (tickPaths[i], segment);
        all.addPath (tickPaths[i]);
    }

    const auto glowAlpha = (juce::uint8) juce::roundToInt (v * 40.0f + 50.0f);
    juce::DropShadow (paintedAccent.withAlpha (glowAlpha), 5, {}).drawForPath (g, all);

    for (int j = 0; j < numTicks; ++j)
    {
        juce::Colour colour = white.withAlpha ((juce::uint8) 23);
        if (any && j < lit)
            colour = paintedTone == 1
                         ? juce::Colour::fromHSV ((float) j / 24.0f * (290.0f / 360.0f), 0.9f, 0.72f, 1.0f)
                         : paintedAccent;
        else if (any && j == lit)
            colour = white;
        g.setColour (colour);
        g.fillPath (tickPaths[j]);
    }

    g.setColour (ink);
    g.setFont (uiFont (UiFace::mono, 14.82f));
    g.drawText (juce::String (juce::roundToInt (v * 100.0f)), juce::Rectangle<float> (22.838f, 22.838f, 44.764f, 44.764f),
                juce::Justification::centred, false);
    g.setFont (uiFont (UiFace::label, 13.3f));
    g.drawText (name, juce::Rectangle<float> (0.0f, 86.64f, (float) getWidth(), 18.62f),
                juce::Justification::centredTop, false);
}

juce::String TickKnob::hint (juce::Point<float>) const
{
    return uiState->keyBlend > 0.5f && keyHint.isNotEmpty() ? keyHint : hintText;
}

} // namespace lumeth::ui
