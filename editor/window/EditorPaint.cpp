/*
 * Draws the flat parts of the window: paint covers the backdrop, wordmark, pulsing horizon and
 * travelling spark, while paintOverlay adds wordmark, hint line and any picture error. The
 * horizon's motion comes from the clock alone, so it advances only as often as something repaints;
 * housekeeping asks for that until frameDrawn is set. The first paint also starts the wait that
 * attaches OpenGL.
 */
#include "LumethEditor.h"

#include "EditorLayout.h"
#include "Diagnostics.h"
#include "EditorTexts.h"
#include "EnvReader.h"
#include "ui/FreqAxis.h"
#include "ui/Horizon.h"
#include "ui/Palette.h"
#include "ui/ToneFill.h"
#include "ui/UiFont.h"

#include <cmath>

using namespace lumeth;

namespace
{
    constexpr int horizonSteps = 40;        // the drawn horizon spans the frequency axis
    constexpr float sparkRadius = 18.0f, sparkPeriod = 1.6f;
    constexpr int errorMaxLines = 8;
    constexpr float errorFontHeight = 11.0f;

    void paintWordmark (juce::Graphics& g)
    {
        g.setColour (ui::ink);
        g.setFont (ui::uiFont (ui::UiFace::wordmark, layout::wordmarkHeight));
        g.drawText (texts::wordmark, layout::wordmark, juce::Justification::centredLeft, true);
    }

    juce::Point<float> horizonPoint (float f, juce::Rectangle<float> c)
    {
        return { c.getX() + f * c.getWidth(), LumethEditor::horizonY (f, c) };
    }

    juce::ColourGradient horizonGradient (juce::Rectangle<float> c, juce::Colour colour, float middleAlpha)
    {
        const auto clear = ui::withAlphaAmount (colour, 0.0f);
        // Both ends share y 0, so the colour varies only along x: clear at the two axis margins,
        // strongest in the middle.
        juce::ColourGradient grad (clear, c.getX() + ui::axisMargin * c.getWidth(), 0.0f,
                                   clear, c.getX() + (1.0f - ui::axisMargin) * c.getWidth(), 0.0f, false);
        grad.addColour (0.5, ui::withAlphaAmount (colour, middleAlpha));
        return grad;
    }
}

float LumethEditor::horizonY (float x, juce::Rectangle<float> c)
{
    // Screen y grows downward, so the height is taken off the bottom edge: 0 lies on the bottom of
    // the case, 1 on its top.
    return c.getY() + c.getHeight() - ui::horizonHeight (x) * c.getHeight();
}

void LumethEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ui::backdropArgb));
    // Everything drawn after this is in design units.
    g.addTransform (juce::AffineTransform::scale (currentScale));
    paintWordmark (g);

    // Before the case has been placed it has no area, and the position for the current key mode
    // stands in.
    const auto c = caseArea.getWidth() > 0.0f && caseArea.getHeight() > 0.0f ? caseArea : caseRect (syncedView.key);
    juce::Path horizon;
    horizon.startNewSubPath (horizonPoint (ui::axisMargin, c));
    // 40 steps after the start point make 41 points, the last exactly at axisMargin + axisSpan.
    for (int i = 1; i <= horizonSteps; ++i)
        horizon.lineTo (horizonPoint (ui::axisMargin + (float) i * ui::axisSpan / (float) horizonSteps, c));

    const auto colour = ui::toneAccent (syncedView.tone);
    const double t = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    // Maps the sine to 0..1 with a period of about 2.1 s. The thin line's middle alpha then swings
    // between 0.28 and 0.45, the wide glow's between 0.05 and 0.09.
    const float pulse = (float) std::sin (3.0 * t) * 0.5f + 0.5f;

    g.setGradientFill (horizonGradient (c, colour, 0.28f + 0.17f * pulse));
    g.strokePath (horizon, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setGradientFill (horizonGradient (c, colour, 0.05f + 0.04f * pulse));
    g.strokePath (horizon, juce::PathStrokeType (9.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The fraction of the current 1.6 s run. At t = 2.0 the phase is 0.25, which puts the spark at
    // x 0.2 + 0.6 * 0.25 = 0.35 of the case.
    const double phase = t / sparkPeriod - std::floor (t / sparkPeriod);
    const auto spark = horizonPoint (0.2f + 0.6f * (float) phase, c);
    // The half sine is 0 at both ends of the run, so the jump from 0.8 back to 0.2 is not seen.
    const float sparkAlpha = 0.55f * (float) std::sin (juce::MathConstants<double>::pi * phase);
    // A radial gradient as wide as the ellipse, so the spark fades out before its rim.
    g.setGradientFill (juce::ColourGradient (ui::withAlphaAmount (colour, sparkAlpha), spark,
                                             ui::withAlphaAmount (colour, 0.0f), spark.translated (sparkRadius, 0.0f), true));
    g.fillEllipse (spark.x - sparkRadius, spark.y - sparkRadius, 2.0f * sparkRadius, 2.0f * sparkRadius);

    scheduleGlAttach();
}

// The first paint attaches the picture a little later, once the window is
// on screen; in demo mode the wait can be made longer.
void LumethEditor::scheduleGlAttach()
{
    // Later paints stop here, so the timer is started once.
    if (attachScheduled)
        return;
    attachScheduled = true;
    const int delay = glAttachDelayMs (isDemoMode() ? readEnv ("LUMETH_GL_DELAY") : juce::String());
    glAttachWait.action = [editor = SafePointer<LumethEditor> (this)] { attachGl (editor); };
    glAttachWait.startTimer (delay);
}

void LumethEditor::paintOverlay (juce::Graphics& g)
{
    paintWordmark (g);

    g.setColour (ui::inkMid);
    g.setFont (ui::uiFont (ui::UiFace::label, layout::hintHeight));
    g.drawText (hintLineText(), layout::hintLine, juce::Justification::centredLeft, true);

    if (pictureErrorText.isNotEmpty())
    {
        g.setColour (ui::ink);
        g.setFont (ui::uiFont (ui::UiFace::mono, errorFontHeight));
        g.drawFittedText (texts::pictureFailed + pictureErrorText, layout::errorArea, juce::Justification::centred, errorMaxLines);
    }
}
