/*
 * Lays out a row of scale names, lets one be picked and shows which is in force. resized chooses
 * the font size and fills labelRects, which scaleAt and paint then share, so names are hit where
 * they are drawn. A click goes out through onPick and leaves scaleIndex alone; showScale brings in
 * the new state and tick eases the glows toward it. ui must point to a live UiState whenever tick,
 * snapToState or paint runs.
 */
#include "ScaleRail.h"

#include "KeyModeFade.h"
#include "Palette.h"
#include "PickLabel.h"
#include "UiFont.h"

namespace lumeth::ui
{

namespace
{
    // Indexed by scale like scaleNames(), so both lists must keep the same order.
    const char* const scaleHints[numScales] {
        "major: bright and settled, the everyday happy key",
        "minor: darker and sadder, most of today's music",
        "dorian: minor with a raised sixth, soulful and a little hopeful",
        "phrygian: minor with a flat second, dark and tense, Spanish and metal colours",
        "lydian: major with a raised fourth, dreamy and floating, film scores",
        "mixolydian: major with a flat seventh, bluesy and loose, rock and funk",
        "harmonic minor: minor with a raised seventh, dramatic and exotic",
        "pentatonic: five notes of major, nothing clashes, open and simple",
        "minor pentatonic: five notes of minor, bluesy and safe on anything",
    };

    // Font sizes tried for the names, largest first, in multiples of 7.6.
    constexpr float fontFactors[] { 1.62f, 1.55f, 1.48f, 1.40f, 1.35f };
    constexpr float cellPadding = 9.12f;
    constexpr float minGap = 12.16f;
    constexpr float cellHeight = 20.52f;
    constexpr float hitGrowth = 4.56f;
}

ScaleRail::ScaleRail (UiState* uiState) : ui (uiState) {}

// Takes the largest font that leaves at least minGap between cells. At width 900 with nine names,
// widths adding up to 820 leave 80 / 8 = 10, too little; 800 at a smaller size leaves 12.5 and
// ends the search. If no size fits, the smallest stays with whatever gap it gave, which is
// negative when the names are wider than the row.
void ScaleRail::resized()
{
    const float w = (float) getWidth();
    for (float factor : fontFactors)
    {
        fontHeight = factor * 7.6f;
        const auto font = uiFont (UiFace::label, fontHeight);
        float sum = 0.0f;
        for (int j = 0; j < numScales; ++j)
        {
            labelWidths[j] = font.getStringWidthFloat (scaleNames()[j]) + cellPadding;
            sum += labelWidths[j];
        }
        gap = (w - sum) / (float) (numScales - 1);
        if (gap >= minGap)
            break;
    }

    // The first cell starts at 0 and the gaps use up the remaining width, so the last cell ends at
    // the right edge.
    float x = 0.0f;
    for (int j = 0; j < numScales; ++j)
    {
        labelRects[j] = { x, 0.0f, labelWidths[j], cellHeight };
        x += labelWidths[j] + gap;
    }
}

// Cells grow only vertically, from -4.56 up to 25.08, so the gaps between names hit nothing. Where
// cells overlap, the lower index wins.
int ScaleRail::scaleAt (juce::Point<float> p) const
{
    for (int j = 0; j < numScales; ++j)
    {
        const auto& r = labelRects[j];
        const float top = r.getY() - hitGrowth;
        if (p.x >= r.getX() && p.x < r.getX() + juce::jmax (r.getWidth(), 0.0f)
            && p.y >= top && p.y < top + juce::jmax (r.getHeight() + 2.0f * hitGrowth, 0.0f))
            return j;
    }
    return -1;
}

juce::String ScaleRail::hint (juce::Point<float> local) const
{
    const int j = scaleAt (local);
    return j >= 0 ? juce::String (scaleHints[j]) : juce::String();
}

void ScaleRail::mouseMove (const juce::MouseEvent& e)
{
    hovered = scaleAt (e.position);
    setMouseCursor (hovered < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
}

void ScaleRail::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
}

void ScaleRail::mouseUp (const juce::MouseEvent& e)
{
    // Only the place of release counts; where the button went down is not remembered.
    const int j = scaleAt (e.position);
    if (j >= 0 && onPick)
        onPick (j);
}

void ScaleRail::tick (float dt)
{
    bool moved = false;
    for (int j = 0; j < numScales; ++j)
    {
        // |= keeps both easeGlow calls running for each name, even after one has reported a move.
        moved |= easeGlow (hoverGlow[j], j == hovered, dt);
        moved |= easeGlow (selectGlow[j], j == scaleIndex, dt);
    }

    // Must precede the repaint test, which depends on the alpha this fade governs.
    followKeyMode (*this, ui->keyBlend);

    // Faded out it is not painted: what it last painted waits for it to show.
    if (moved || ((ui->accent != paintedAccent || overridden != paintedOverridden) && getAlpha() > 0.0f))
        repaint();
}

// Skips the easing, so scaleIndex and ui->keyBlend have to be up to date before the call. Hover
// glows keep their values.
void ScaleRail::snapToState()
{
    for (int j = 0; j < numScales; ++j)
        selectGlow[j] = j == scaleIndex ? 1.0f : 0.0f;
    applyKeyModeFade (*this, ui->keyBlend);
    repaint();
}

void ScaleRail::paint (juce::Graphics& g)
{
    // Noted on each paint so that tick asks for another one only when the accent or the override
    // differs from what is on screen.
    paintedAccent = ui->accent;
    paintedOverridden = overridden;

    g.setFont (uiFont (UiFace::label, fontHeight));
    for (int j = 0; j < numScales; ++j)
    {
        // While overridden, all names take one dark colour and hovering no longer brightens them;
        // the selection glow is still drawn.
        const auto colour = overridden ? inkDark : inkMid.interpolatedWith (ink, hoverGlow[j]);
        drawPickLabel (g, labelRects[j], scaleNames()[j], colour, paintedAccent, selectGlow[j]);
    }
}

} // namespace lumeth::ui
