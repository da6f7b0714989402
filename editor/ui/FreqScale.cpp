/*
 * Draws a frequency axis with ticks, decade labels and two seam markers, and repaints only on
 * request. follow and setKeyOn store what the scale shows and trigger the repaint; paint then
 * draws the ticks first and the seams over them. The seam positions come from the stored members,
 * while the blend and accent are read live from the shared UiState.
 */
#include "FreqScale.h"

#include "Easing.h"
#include "FormatHz.h"
#include "FreqAxis.h"
#include "Palette.h"
#include "ToneFill.h"
#include "UiFont.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    // Whole-unit x of an axis position (halves away from zero).
    float tickX (float pos, float width) { return std::round (axisX (pos, width)); }

    // x of an axis position in percent of the width.
    float percentOf (float pos) { return axisX (pos, 100.0f); }
}

// The pointer is kept and used unchecked in each paint, so it must not be null and must outlive
// the component.
FreqScale::FreqScale (UiState* uiState) : ui (uiState)
{
    setInterceptsMouseClicks (false, false);
}

void FreqScale::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    paintTicks (g, width);

    // The seams stay hidden up to half the blend; at 0.75 their strength is 0.5.
    const float strength = smoothstep01 ((ui->keyBlend - 0.5f) * 2.0f);
    if (strength >= 0.01f)
    {
        // paintSeam measures its text with the current font, so this must be set after paintTicks,
        // which selects a smaller one.
        g.setFont (uiFont (UiFace::mono, 11.78f));
        paintSeam (g, width, 0, strength);
        paintSeam (g, width, 1, strength);
    }
}

void FreqScale::paintTicks (juce::Graphics& g, float width) const
{
    const juce::Colour accent = ui->accent;
    const float lo = percentOf (loPos), hi = percentOf (hiPos);
    g.setFont (uiFont (UiFace::mono, 10.26f));

    for (int decade = 10; decade <= 10000; decade *= 10)
        for (int i = 1; i <= 9; ++i)
        {
            const int hz = i * decade;
            if (hz < 20 || hz > 20000)
                continue;
            const float pos = logPos ((float) hz);
            // Rounding puts the one-unit tick on a whole unit: at width 720, 1 kHz has position
            // 0.566 and lands on 405.
            const float x = tickX (pos, width);
            const bool major = i == 1;
            // The tolerance keeps a tick lit when a seam sits right on it despite rounding.
            const bool inRange = keyOn && loPos - 0.0001f <= pos && pos <= hiPos + 0.0001f;
            g.setColour (inRange ? withAlphaAmount (accent, major ? 1.0f : 0.75f)
                                 : withAlphaAmount (white, major ? 0.28f : 0.2f));
            g.fillRect (juce::Rectangle<float> (x, 8.36f, 1.0f, major ? 7.22f : 3.8f));

            if (! major || decade < 100)
                continue;

            // A decade label gives way to a seam label next to it while the
            // key mode shows them.
            const float at = percentOf (pos);
            float strength = 1.0f;
            // The window reaches farther on the side where the seam's own text lies: right of the
            // low seam, left of the high one. With loPos 0.2 the seam is at 21.8 %, so the 100
            // label at 24.9 % fades out.
            if (keyOn && ((at > lo - 2.2f && at < lo + 11.0f) || (at > hi - 11.0f && at < hi + 2.2f)))
                strength = 1.0f - ui->keyBlend;
            if (strength <= 0.01f)
                continue;
            g.setColour (withAlphaAmount (inkMid, 0.8f * strength));
            const juce::String text = decade >= 1000 ? juce::String (decade / 1000) + "k" : juce::String (decade);
            g.drawText (text, juce::Rectangle<float> (x - 22.8f, 15.96f, 45.6f, 13.68f),
                        juce::Justification::centredTop, false);
        }
}

void FreqScale::paintSeam (juce::Graphics& g, float width, int seam, float strength) const
{
    const juce::Colour accent = ui->accent;
    const float pos = seam == 0 ? loPos : hiPos;
    const float x = tickX (pos, width);

    // The glow is 4 wide from x - 1.5, which centres it on the one-unit line drawn next.
    g.setColour (withAlphaAmount (accent, 0.35f * strength));
    g.fillRect (juce::Rectangle<float> (x - 1.5f, 2.66f, 4.0f, 16.72f));
    g.setColour (withAlphaAmount (accent, strength));
    g.fillRect (juce::Rectangle<float> (x, 2.66f, 1.0f, 16.72f));

    const juce::String text = formatHz (freqAt (pos));
    const float tw = g.getCurrentFont().getStringWidthFloat (text) + 2.0f;
    g.setColour (withAlphaAmount (seam == activeSeam ? accent : ink, strength));
    if (seam == 0)
        g.drawText (text, juce::Rectangle<float> (x + 4.18f, 15.2f, tw, 15.2f), juce::Justification::topLeft, false);
    else
        g.drawText (text, juce::Rectangle<float> (x - 4.18f - tw, 15.2f, tw, 15.2f), juce::Justification::topRight, false);
}

// follow does not compare keyOn, so the repaint has to be requested here.
void FreqScale::setKeyOn (bool on)
{
    keyOn = on;
    repaint();
}

void FreqScale::follow (float lo, float hi, int seam, float keyBlend, juce::Colour accent)
{
    // The blend and accent are stored only for this comparison. The initial blend of -1 matches no
    // value in 0..1, so the first call gets through.
    if (loPos == lo && hiPos == hi && activeSeam == seam && paintedKeyBlend == keyBlend && paintedAccent == accent)
        return;
    loPos = lo;
    hiPos = hi;
    activeSeam = seam;
    paintedKeyBlend = keyBlend;
    paintedAccent = accent;
    repaint();
}

} // namespace lumeth::ui
