/*
 * Eases the glow of three rows and the position of a bead, and reports a mouse release on a row.
 * The release only calls onPick; selected changes when selectTone is given the new tone.
 * selectTone sets the endpoints of the bead's move and tick works out the position between them,
 * so the time passed to selectTone must come from the clock tick reads. Hovering likewise only
 * stores a row, which the next ticks fade in.
 */
#include "ToneSlab.h"

#include "Clock.h"
#include "Easing.h"
#include "Palette.h"
#include "UiFont.h"

#include <cmath>

namespace lumeth::ui
{

namespace
{
    const char* const rowNames[3] { "haze", "prism", "pool" };
    const char* const rowHints[3] {
        "haze: best on pads and vocals; a soft drifting shimmer that blurs into a gentle choir",
        "prism: best on leads and plucks; splits each note into a bright rainbow, sparks climb",
        "pool: best on drums and full loops; liquid bends, kicks send ripples, light glints",
    };
}

ToneSlab::ToneSlab (UiState* state) : uiState (state)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ToneSlab::selectTone (int tone, bool force, double now)
{
    if (tone == selected)
        return;
    const float rest = beadRest (tone);
    if (selected < 0 || force)
    {
        // With both ends of the move equal, tick yields the rest position whatever pickTime holds.
        beadY = beadFrom = rest;
    }
    else
    {
        pickTime = now;
        // Measured before selected is overwritten below; going from row 0 to row 2 gives 2.
        rowsMoved = (float) std::abs (selected - tone);
        beadFrom = beadY;
    }
    beadTo = rest;
    selected = tone;
}

void ToneSlab::tick (float dt)
{
    const double elapsed = nowSeconds() - pickTime;
    const float p = easeBezier ((float) juce::jlimit (0.0, 1.0, elapsed / beadSeconds));
    beadY = beadFrom + p * (beadTo - beadFrom);

    bool moved = false;
    for (int i = 0; i < 3; ++i)
    {
        const float s = easeToward (selectGlow[i], i == selected ? 1.0f : 0.0f, dt, 1.0f / 12.0f);
        const float h = easeToward (hoverGlow[i], i == hovered ? 1.0f : 0.0f, dt, 0.08f);
        moved = moved || std::abs (s - selectGlow[i]) > 0.0001f || std::abs (h - hoverGlow[i]) > 0.0001f;
        selectGlow[i] = s;
        hoverGlow[i] = h;
    }
    // The bead's motion alone asks for no repaint, as this component doesn't draw it.
    if (moved || uiState->accent != paintedAccent)
        repaint();
}

int ToneSlab::rowAt (juce::Point<float> local) const noexcept
{
    // A plain cast would turn a y of -5 into row 0; floor gives -1, which is rejected.
    const int row = (int) std::floor (local.y / rowHeight);
    const bool on = local.x >= 0.0f && local.x < (float) getWidth() && row >= 0 && row <= 2;
    return on ? row : -1;
}

void ToneSlab::mouseMove (const juce::MouseEvent& e)
{
    hovered = rowAt (e.position);
}

void ToneSlab::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
}

void ToneSlab::mouseUp (const juce::MouseEvent& e)
{
    const int row = rowAt (e.position);
    if (row >= 0 && row != selected && onPick)
        onPick (row);
}

void ToneSlab::paint (juce::Graphics& g)
{
    paintedAccent = uiState->accent;
    g.setFont (uiFont (UiFace::label, 17.48f));
    for (int i = 0; i < 3; ++i)
    {
        // The accent is mixed in last, so a fully selected row shows pure accent even when
        // hovered.
        g.setColour (inkMid.interpolatedWith (ink, hoverGlow[i]).interpolatedWith (paintedAccent, selectGlow[i]));
        g.drawText (rowNames[i], juce::Rectangle<float> (0.0f, rowHeight * (float) i, (float) getWidth(), rowHeight),
                    juce::Justification::centred, false);
    }
}

juce::String ToneSlab::hint (juce::Point<float> local) const
{
    const int row = rowAt (local);
    return row >= 0 ? juce::String (rowHints[row]) : juce::String();
}

void ToneSlab::snapToState()
{
    for (int i = 0; i < 3; ++i)
        selectGlow[i] = i == selected ? 1.0f : 0.0f;
    repaint();
}

} // namespace lumeth::ui
