#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Hinted.h"
#include "Parameters.h"
#include "UiState.h"

#include <functional>

namespace lumeth::ui
{

// The row of the nine scale names along the top of the window. Fades with the
// key mode; a click picks a scale, also the one in force.
class ScaleRail : public juce::Component, public Hinted
{
public:
    explicit ScaleRail (UiState* uiState);

    std::function<void (int)> onPick;                // scale index clicked
    int scaleIndex = 1;                              // scale in force ("scale")
    bool overridden = false;                         // "custom" or "midi" is on
    UiState* ui = nullptr;
    juce::Rectangle<float> labelRects[numScales] {}; // name cells
    float labelWidths[numScales] {};
    float hoverGlow[numScales] {};
    float selectGlow[numScales] {};
    float fontHeight = 11.4f;
    float gap = 0.0f;                                // space between cells
    int hovered = -1;                                // cell under the mouse
    juce::Colour paintedAccent;                      // state of the last paint
    bool paintedOverridden = false;

    // The cell under p, each grown by 4.56 above and below; -1 for none.
    int scaleAt (juce::Point<float> p) const;

    // Eases the glows, follows the key-mode fade and repaints on change.
    void tick (float dt);

    // Selection glows jump to the scale in force, opacity to the key-mode fade.
    // The scale in force, and whether "custom" or "midi" overrides it.
    void showScale (int index, bool isOverridden)
    {
        scaleIndex = index;
        overridden = isOverridden;
    }

    void snapToState();

    juce::String hint (juce::Point<float> local) const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleRail)
};

} // namespace lumeth::ui
