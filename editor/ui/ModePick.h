#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Hinted.h"
#include "UiState.h"

#include <functional>

namespace lumeth::ui
{

// The two-way choice between the "fit" (left half) and "move" (right half)
// key mappings. Fades with the key mode; a click picks, also the mode in force.
class ModePick : public juce::Component, public Hinted
{
public:
    explicit ModePick (UiState* uiState);

    std::function<void (bool move)> onPick;   // true for "move", false for "fit"
    bool moveOn = false;                      // the "move" parameter
    UiState* ui = nullptr;
    float hoverGlow[2] {};                    // 0 "fit", 1 "move"
    float selectGlow[2] {};
    int hovered = -1;                         // half under the mouse
    juce::Colour paintedAccent;

    // The half under p (0 "fit", 1 "move"), from 3.8 above the top; -1 for none.
    int choiceAt (juce::Point<float> p) const;

    // Eases the glows, follows the key-mode fade and repaints on change.
    void tick (float dt);

    // Selection glows jump to the mode in force, opacity to the key-mode fade.
    // The "move" parameter in force.
    void setMove (bool on) { moveOn = on; }

    void snapToState();

    juce::String hint (juce::Point<float> local) const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModePick)
};

} // namespace lumeth::ui
