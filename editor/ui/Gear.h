#pragma once

#include "Hinted.h"
#include "UiState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumeth::ui
{

// The round settings button in the lower-left corner. The editor sets its
// onClick (open or close the settings panel) and panelOpen, which lights it in
// the accent colour.
class Gear : public juce::Button, public Hinted
{
public:
    explicit Gear (const UiState* state);
    ~Gear() override = default;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    juce::String hint (juce::Point<float> local) const override;

    bool panelOpen = false;
    const UiState* ui;
};

} // namespace lumeth::ui
