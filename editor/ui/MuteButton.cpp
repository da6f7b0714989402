/*
 * Runs a round mute button that can fade in and out. tick turns muted and visibility, both set
 * from outside, into glows, opacity and whether clicks are taken; paint blends the glows into
 * colours and shapes. A click only calls onClick, and muted stays as it is until setMuted is
 * called. amount is a second easing of muted with its own driver, easeAmount, and plays no part in
 * painting the button.
 */
#include "MuteButton.h"

#include "Easing.h"
#include "Palette.h"
#include "ToneFill.h"

#include <cmath>

namespace lumeth::ui
{

MuteButton::MuteButton (int paneIndex, UiState* uiState)
    : pane (paneIndex), ui (uiState)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MuteButton::tick (float dt)
{
    // The old values show how far this tick moved the glows; a step of 0.0001 or less asks for no
    // repaint, so the long tail of the easing costs nothing.
    const float hoverWas = hoverGlow, muteWas = muteGlow;
    hoverGlow = easeToward (hoverGlow, isMouseOver() ? 1.0f : 0.0f, dt, 0.06f);
    muteGlow = easeToward (muteGlow, muted ? 1.0f : 0.0f, dt, 0.08f);

    if (visibility != getAlpha())
        setAlpha (visibility);
    // At a visibility of 0.5 or less the mouse goes to whatever lies behind the button.
    const bool takesClicks = visibility > 0.5f;
    bool clicksNow = false, childClicks = false;
    getInterceptsMouseClicks (clicksNow, childClicks);
    if (takesClicks != clicksNow)
        setInterceptsMouseClicks (takesClicks, false);

    // Faded out it is not painted, so paintedAccent waits for it to show
    // (setAlpha repaints it then).
    if (std::abs (hoverGlow - hoverWas) > 0.0001f || std::abs (muteGlow - muteWas) > 0.0001f
        || (ui->accent != paintedAccent && getAlpha() > 0.0f))
        repaint();
}

void MuteButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that began while the button was still clickable can end after
    // it faded out: that release is no click either.
    bool clicks = false, childClicks = false;
    getInterceptsMouseClicks (clicks, childClicks);
    // JUCE sends the release to the component that took the press, wherever the mouse is by then,
    // so the bounds test lets the user cancel by sliding off. The whole rectangle counts, corners
    // included.
    if (clicks && getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

void MuteButton::paint (juce::Graphics& g)
{
    const juce::Colour accent = ui->accent;
    paintedAccent = accent;

    const float w = (float) getWidth(), h = (float) getHeight();
    // The smaller side keeps the button round in an oblong area. The icon is laid out for a
    // diameter of 20 and scaled by m: at d = 30, m is 1.5 and 5.5 units become 8.25.
    const float d = juce::jmin (w, h), cx = w * 0.5f, cy = h * 0.5f, m = d / 20.0f;

    g.setColour (withAlphaAmount (black, 0.28f + 0.12f * hoverGlow + 0.1f * muteGlow));
    g.fillEllipse (cx - d * 0.5f, cy - d * 0.5f, d, d);

    // The ring is inset by half its stroke to stay within the disc: for d = 20 a 19 wide ellipse
    // with a stroke of 1 reaches exactly 20.
    const float ringD = juce::jmax (d - 1.0f, 0.0f);
    g.setColour (withAlphaAmount (white, 0.12f + 0.1f * hoverGlow)
                     .interpolatedWith (accent.withAlpha ((juce::uint8) 153), muteGlow));
    g.drawEllipse (cx - d * 0.5f + 0.5f, cy - d * 0.5f + 0.5f, ringD, ringD, 1.0f);

    // Mute is blended last, so a fully muted icon has the accent colour whether hovered or not.
    const juce::Colour icon = inkMid.interpolatedWith (ink, hoverGlow).interpolatedWith (accent, muteGlow);
    const float left = cx - 5.5f * m;

    juce::Path speaker;
    speaker.startNewSubPath (left, cy - 2.2f * m);
    speaker.lineTo (left + 2.8f * m, cy - 2.2f * m);
    speaker.lineTo (left + 6.2f * m, cy - 5.4f * m);
    speaker.lineTo (left + 6.2f * m, cy + 5.4f * m);
    speaker.lineTo (left + 2.8f * m, cy + 2.2f * m);
    speaker.lineTo (left, cy + 2.2f * m);
    speaker.closeSubPath();
    g.setColour (icon);
    g.fillPath (speaker);

    // Waves and cross trade places: at muteGlow 0.5 both are drawn, the waves at half opacity and
    // the cross with arms of half length.
    if (muteGlow < 0.999f)
    {
        // Angles run clockwise from straight up: the arcs open to the right.
        juce::Path waves;
        const float pi = juce::MathConstants<float>::pi;
        // The arcs span 39.6 to 140.4 degrees, centred on 90, which points right.
        for (const float r : { 2.4f * m, 5.0f * m })
            waves.addCentredArc (left + 6.8f * m, cy, r, r, 0.0f, 0.22f * pi, 0.78f * pi, true);
        g.setColour (icon.withMultipliedAlpha (1.0f - muteGlow));
        g.strokePath (waves, juce::PathStrokeType (1.3f * m, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    if (muteGlow > 0.001f)
    {
        const float x = left + 9.8f * m, arm = 2.6f * m * muteGlow;
        g.setColour (accent.withMultipliedAlpha (muteGlow));
        g.drawLine (x - arm, cy - arm, x + arm, cy + arm, 1.5f * m);
        g.drawLine (x - arm, cy + arm, x + arm, cy - arm, 1.5f * m);
    }
}

juce::String MuteButton::hint (juce::Point<float>) const
{
    if (pane == 0)
        return muted ? "low pane muted: everything below the range is silent; click to bring it back"
                     : "mute the low pane: silence everything below the range, e.g. to drop the bass";
    return muted ? "high pane muted: everything above the range is silent; click to bring it back"
                 : "mute the high pane: silence everything above the range, to hear only what is tuned";
}

void MuteButton::easeAmount (float dt)
{
    // Kept apart from muteGlow so that the picture's mute can advance without tick and without
    // repainting the button.
    amount = easeToward (amount, muted ? 1.0f : 0.0f, dt, 0.08f);
}

} // namespace lumeth::ui
