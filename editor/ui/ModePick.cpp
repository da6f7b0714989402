/*
 * Shows two labels side by side and reports a click on either through onPick. The click leaves
 * moveOn alone; the selection glow moves once setMove has brought in the new value. tick eases the
 * glows and paint draws them, noting the accent it used so that tick can tell when the picture is
 * out of date. ui must point to a live UiState whenever tick, snapToState or paint runs.
 */
#include "ModePick.h"

#include "KeyModeFade.h"
#include "Palette.h"
#include "PickLabel.h"
#include "UiFont.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    const char* const choiceNames[2] { "fit", "move" };
    const char* const choiceHints[2] {
        "fit: best on any sound; each frequency goes to its closest in-key note, in-key notes stay",
        "move: best on chords; reshapes the voicing into the new key, can sound wrong on dense mixes",
    };

    constexpr float labelHeight = 16.72f;
    constexpr float hitTop = -3.8f;
    constexpr float hitBottom = 20.52f;
}

ModePick::ModePick (UiState* uiState) : ui (uiState) {}

// At width 200, x = 99 gives 0, x = 100 gives 1 and x = 200 gives -1. The vertical reach is larger
// than the label, so y = 18 still hits.
int ModePick::choiceAt (juce::Point<float> p) const
{
    const float half = (float) getWidth() * 0.5f;
    if (p.y < hitTop || p.y >= hitBottom)
        return -1;
    for (int i = 0; i < 2; ++i)
        if (p.x >= (float) i * half && p.x < (float) i * half + juce::jmax (half, 0.0f))
            return i;
    return -1;
}

juce::String ModePick::hint (juce::Point<float> local) const
{
    const int i = choiceAt (local);
    return i >= 0 ? juce::String (choiceHints[i]) : juce::String();
}

void ModePick::mouseMove (const juce::MouseEvent& e)
{
    hovered = choiceAt (e.position);
    setMouseCursor (hovered < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
}

void ModePick::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
}

void ModePick::mouseUp (const juce::MouseEvent& e)
{
    // The release alone decides: a press on the left half let go over the right one picks "move".
    const int i = choiceAt (e.position);
    if (i >= 0 && onPick)
        onPick (i == 1);
}

void ModePick::tick (float dt)
{
    bool moved = false;
    for (int i = 0; i < 2; ++i)
    {
        // With |= each easeGlow call runs; a short-circuiting || would skip the remaining glows
        // once one had moved.
        moved |= easeGlow (hoverGlow[i], i == hovered, dt);
        moved |= easeGlow (selectGlow[i], (i == 1) == moveOn, dt);
    }

    // Comes before the repaint test, which reads the alpha that the key-mode fade governs.
    followKeyMode (*this, ui->keyBlend);

    // Faded out it is not painted: the accent it last painted waits for it to show.
    if (moved || (ui->accent != paintedAccent && getAlpha() > 0.0f))
        repaint();
}

// Set moveOn and ui->keyBlend first, since their current values are what it jumps to. hoverGlow is
// left to tick.
void ModePick::snapToState()
{
    selectGlow[0] = moveOn ? 0.0f : 1.0f;
    selectGlow[1] = moveOn ? 1.0f : 0.0f;
    applyKeyModeFade (*this, ui->keyBlend);
    repaint();
}

void ModePick::paint (juce::Graphics& g)
{
    paintedAccent = ui->accent;

    const float w = (float) getWidth();
    g.setFont (uiFont (UiFace::label, 13.3f));
    for (int i = 0; i < 2; ++i)
        drawPickLabel (g, { (float) i * w * 0.5f, 0.0f, w * 0.5f, labelHeight }, choiceNames[i],
                       inkMid.interpolatedWith (ink, hoverGlow[i]), paintedAccent, selectGlow[i]);

    // The divider's x is rounded to a whole unit: width 145 puts it at 73, not 72.5.
    g.setColour (white.withAlpha ((juce::uint8) 41));
    g.fillRect (juce::Rectangle<float> (std::round (w * 0.5f), 3.8f, 1.0f, 9.12f));
}

} // namespace lumeth::ui
