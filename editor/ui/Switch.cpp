/*
 * Animates and draws an on/off switch whose state is set from outside. Each tick eases the drawn
 * values towards isOn and hidden and, only if something moved noticeably, updates the component's
 * alpha and asks for a repaint. A click changes nothing here; the thumb starts to move at the
 * first tick after isOn has changed. Painting records the accent it used, so a later tick can tell
 * when the shared accent differs.
 */
#include "Switch.h"

#include "Clock.h"
#include "Easing.h"
#include "Palette.h"
#include "ToneFill.h"
#include "UiFont.h"

#include <algorithm>
#include <cmath>

namespace lumeth::ui
{

namespace
{
    constexpr double thumbSeconds = 0.24;
    constexpr double pulseSeconds = 0.14;
    constexpr float trackWidth = 25.84f, trackHeight = 14.44f;
    constexpr float labelHeight = 13.3f;
    constexpr float thumbInset = 1.672f, thumbSize = 11.096f, pulseGrowth = 2.204f;

    juce::Font labelFont() { return uiFont (UiFace::label, labelHeight); }
}

Switch::Switch (const juce::String& labelName, const juce::String& hint, UiState* state)
    : name (labelName), hintText (hint), uiState (state)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

float Switch::designWidth() const
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (labelFont(), name, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth() + labelX + 1.0f;
}

void Switch::applyFade()
{
    setAlpha (1.0f - fade);
    // Clickability follows hidden, not the fade, so a switch on its way out stops catching clicks
    // while it is still partly visible.
    setInterceptsMouseClicks (! hidden, false);
    repaint();
}

void Switch::tick (float dt)
{
    const float target = isOn ? 1.0f : 0.0f;
    const double now = nowSeconds();
    if (target != thumbTarget)
    {
        // A reversal starts from where the thumb is: switched off at 0.6, it travels from 0.6 to
        // 0, still over the full 0.24 s.
        thumbFrom = thumbPos;
        thumbTarget = target;
        moveStart = pulseStart = now;
    }

    const float pos = thumbFrom + easeBezier ((float) ((now - moveStart) / thumbSeconds)) * (thumbTarget - thumbFrom);
    const float newPulse = now - pulseStart < pulseSeconds ? 1.0f : 0.0f;
    const float glow = easeToward (onGlow, target, dt, 0.0733333f);
    const float light = easeToward (lit, isMouseOver() || isOn ? 1.0f : 0.0f, dt, 0.06f);
    const float faded = easeToward (fade, hidden ? 1.0f : 0.0f, dt, 0.0733333f);

    // Compared before the fields are overwritten below. A fully transparent switch ignores accent
    // changes: it isn't painted, so paintedAccent would never catch up and every tick would ask
    // for a repaint.
    const bool changed = std::abs (pos - thumbPos) > 0.0001f || std::abs (glow - onGlow) > 0.0001f
                         || std::abs (light - lit) > 0.0001f || std::abs (faded - fade) > 0.0001f
                         || newPulse != pulse || (uiState->accent != paintedAccent && getAlpha() > 0.0f);
    thumbPos = pos;
    pulse = newPulse;
    onGlow = glow;
    lit = light;
    fade = faded;
    if (changed)
        applyFade();
}

void Switch::snapToState()
{
    // thumbTarget has to match isOn too, or the next tick would see a new target and start a move.
    thumbPos = thumbFrom = thumbTarget = onGlow = isOn ? 1.0f : 0.0f;
    fade = hidden ? 1.0f : 0.0f;
    moveStart = pulseStart = -1e9;
    applyFade();
}

void Switch::mouseUp (const juce::MouseEvent& e)
{
    // A release outside cancels; a hidden switch takes no clicks even before
    // its next tick has stopped it from intercepting them.
    if (hidden || ! getLocalBounds().contains (e.getPosition()))
        return;
    if (onClick)
        onClick();
}

void Switch::paint (juce::Graphics& g)
{
    paintedAccent = uiState->accent;
    const float w = (float) getWidth(), h = (float) getHeight();
    const float s = 1.0f - 0.08f * fade;
    g.addTransform (juce::AffineTransform::scale (s, s, w * 0.5f, h * 0.5f));

    const float y0 = (h - trackHeight) * 0.5f;
    const juce::Rectangle<float> track (0.0f, y0, trackWidth, trackHeight);
    g.setColour (white.withAlpha ((juce::uint8) 31));
    g.fillRoundedRectangle (track, trackHeight * 0.5f);
    if (onGlow > 0.001f)
    {
        paintToneFill (g, track, uiState->tone, paintedAccent, onGlow);
        g.fillRoundedRectangle (track, trackHeight * 0.5f);
    }

    const float tw = thumbSize + pulseGrowth * pulse;
    // The right stop depends on the pulsed width: 13.072 at rest, 10.868 at full pulse. The thumb
    // thus swells inwards from whichever end it rests at, keeping the 1.672 inset.
    const float rightX = trackWidth - thumbInset - tw;
    const float x = thumbInset + thumbPos * (rightX - thumbInset);
    const float y = y0 + thumbInset;
    g.setColour (black.withAlpha ((juce::uint8) 89));
    g.fillRoundedRectangle ({ x - 1.14f, y, std::max (tw + 2.28f, 0.0f), 13.376f }, 6.688f);
    g.setColour (juce::Colour (0xFFF4F6FAu));
    g.fillRoundedRectangle ({ x, y, tw, thumbSize }, thumbSize * 0.5f);

    g.setColour (inkMid.interpolatedWith (ink, lit));
    g.setFont (labelFont());
    g.drawText (name, juce::Rectangle<float> (labelX, 0.0f, w, h), juce::Justification::centredLeft, false);
}

juce::String Switch::hint (juce::Point<float>) const
{
    return hintText;
}

} // namespace lumeth::ui
