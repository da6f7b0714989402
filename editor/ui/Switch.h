#pragma once

#include "Hinted.h"
#include "UiState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumeth::ui
{

// The small pill switch with its name to the right. It holds no state of its
// own beyond the animation: isOn and hidden come from the editor's sync, and a
// click only reports itself through onClick.
class Switch : public juce::Component, public Hinted
{
public:
    static constexpr float labelX = 31.92f;   // left edge of the name

    Switch (const juce::String& labelName, const juce::String& hint, UiState* state);

    std::function<void()> onClick;
    bool isOn = false;             // state of its parameter, set by the editor's sync
    bool hidden = false;           // faded out and not clickable
    juce::String name, hintText;
    UiState* uiState;
    float thumbPos = 0.0f, thumbFrom = 0.0f, thumbTarget = 0.0f;   // 0 left .. 1 right
    float pulse = 0.0f;            // 1 for a moment after a toggle
    float onGlow = 0.0f;
    float lit = 0.0f;              // hovered or on
    float fade = 0.0f;             // 1 when hidden
    double moveStart = -1e9, pulseStart = -1e9;
    juce::Colour paintedAccent { 0u };

    // The width the layout gives it: its name's width in the label font plus
    // the track and gap before it and one unit after.
    float designWidth() const;

    void tick (float dt);

    // The parameter's state, and whether the switch is hidden (tick animates both).
    void setOn (bool on) { isOn = on; }
    void setHidden (bool hide) { hidden = hide; }

    // Takes isOn and hidden at once, with nothing left to animate.
    void snapToState();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String hint (juce::Point<float> local) const override;

private:
    void applyFade();
};

} // namespace lumeth::ui
