#pragma once

#include "Hinted.h"
#include "UiState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumeth::ui
{

// The round speaker button on an outer glass pane: pane 0 mutes everything
// below the range, pane 1 everything above it. The editor places it, sets
// `muted` from the parameters and `visibility` from the pane's width and the
// key blend, and calls tick on every timer tick.
class MuteButton : public juce::Component, public Hinted
{
public:
    MuteButton (int pane, UiState* ui);

    std::function<void()> onClick;
    bool muted = false;
    float visibility = 1.0f;
    int pane;
    UiState* ui;
    float hoverGlow = 0.0f;
    float muteGlow = 0.0f;
    juce::Colour paintedAccent;

    // The pane's mute in force.
    void setMuted (bool on) { muted = on; }

    // Eases amount, the pane's mute in the picture, toward muted (tau 0.08 s).
    void easeAmount (float dt);
    float amount = 0.0f;

    void tick (float dt);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String hint (juce::Point<float> local) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteButton)
};

} // namespace lumeth::ui
