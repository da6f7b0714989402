#pragma once

#include "Hinted.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumeth::ui
{

// A strip along the window's right or bottom edge, or its bottom-right corner,
// that resizes the window by dragging while keeping the 760 by 512 shape. It
// reports the new window width; the editor applies it.
class EdgeGrip : public juce::Component, public Hinted
{
public:
    static constexpr int right = 0;
    static constexpr int bottom = 1;
    static constexpr int corner = 2;

    // windowComponent is the editor, whose pixel size a drag starts from.
    EdgeGrip (juce::Component& windowComponent, int gripKind);
    ~EdgeGrip() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String hint (juce::Point<float> local) const override;

    std::function<void (float width)> onDrag;
    std::function<void()> onDragEnd;

    juce::Component* editor;
    int kind;
    int startWidth = 0;
    int startHeight = 0;
    juce::Point<int> startScreenPos;
};

} // namespace lumeth::ui
