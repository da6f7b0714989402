#pragma once

#include "Hinted.h"
#include "UiState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumeth::ui
{

// The three-row tone picker. The glass slab and the bead are drawn by the
// picture from beadY and rowsMoved; this component paints the row names and
// takes the clicks.
class ToneSlab : public juce::Component, public Hinted
{
public:
    static constexpr float rowHeight = 31.16f;
    static constexpr double beadSeconds = 0.32;

    explicit ToneSlab (UiState* state);

    std::function<void (int)> onPick;   // called with the row picked
    UiState* uiState;
    int selected = -1;                  // tone in force, set by the editor's sync
    int hovered = -1;                   // row under the mouse, -1 none
    float selectGlow[3] {};
    float hoverGlow[3] {};
    float beadY = 0.0f;                 // bead position inside the slab, read by the picture
    float beadFrom = 0.0f, beadTo = 0.0f;
    float rowsMoved = 0.0f;             // rows spanned by the current bead move
    double pickTime = -1e9;             // start of the current bead move
    juce::Colour paintedAccent { 0u };

    // The bead's rest position for a row, in slab units.
    static float beadRest (int row) noexcept { return rowHeight * (float) row + 2.66f; }

    // Takes a tone read from the parameters. Nothing happens when it is the
    // selected one. The first selection and a forced one put the bead at its
    // rest at once; any other starts the bead's move from where it is now.
    void selectTone (int tone, bool force, double now);

    // The selected row lit and the others dark at once, nothing left to ease.
    void snapToState();

    void tick (float dt);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String hint (juce::Point<float> local) const override;

private:
    int rowAt (juce::Point<float> local) const noexcept;   // -1 off the rows
};

} // namespace lumeth::ui
