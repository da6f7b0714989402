#pragma once

#include "UiState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumeth::ui
{

// The settings card: seven window-scale choices, the version, and a reminder
// that the corner can be dragged. It covers the whole design area while
// visible, so that a click anywhere outside the card closes it.
class SettingsPanel : public juce::Component
{
public:
    static constexpr int numScales = 7;
    static constexpr float panelScales[numScales] { 0.75f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 2.0f };

    explicit SettingsPanel (const UiState* state);
    ~SettingsPanel() override = default;

    // Shows the panel in front of its siblings, nothing hovered.
    void open();

    // The scale cell under a point, 0..6, or -1.
    int cellAt (juce::Point<float> p) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void (float scale)> onScale;
    std::function<void()> onClose;

    const UiState* ui;
    juce::Rectangle<float> card;
    float shownScale = 1.0f;
    int hovered = -1;

private:
    juce::Rectangle<float> textArea() const;
};

} // namespace lumeth::ui
