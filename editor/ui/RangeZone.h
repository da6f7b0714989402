#pragma once

#include "Hinted.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lumeth::ui
{

// The invisible component over the case through which the user drags,
// scrolls and resets the two seams that bound the tuned range. Positions are
// on the shared frequency axis (0 = 20 Hz, 1 = 20 kHz). The picture draws the
// range; this component only takes the mouse and reports seam gestures.
//
// Every change reaches the editor as one complete gesture: onDragStart, one or
// more onDrag, onDragEnd. Gestures never nest.
class RangeZone : public juce::Component, public Hinted
{
public:
    RangeZone();

    static constexpr float seamGrab = 10.64f;   // reach of a seam across the axis, design units
    static constexpr float minGap = 0.12f;      // smallest distance between the seams on the axis

    float loPos = 0.0f, hiPos = 1.0f;           // displayed seams, eased by tick
    float loTarget = 0.0f, hiTarget = 1.0f;     // seams in force
    bool active = false;                        // key on and shown: takes seams, wheel, double-click
    int hovered = -1;                           // seam under the mouse: 0 low, 1 high, -1 none
    int dragged = -1;                           // seam being dragged, -1 none
    std::function<void (int seam)> onDragStart;
    std::function<void (int seam)> onDragEnd;
    std::function<void (int seam, float position)> onDrag;
    std::function<void()> onReset;
    float mouseX = 0.0f;
    double lastWheel = -1e9;                    // seconds, editor clock

    // One complete gesture that moves a seam's target to position.
    void setSeam (int seam, float position);

    // The range in force, in Hz: the seams' targets. With snap the shown
    // seams are put there at once.
    void showRange (float loHz, float hiHz, bool snap);

    // Eases the shown seams toward their targets (tau 0.07 s); a seam being
    // dragged leaves both where they are.
    void tick (float dt);

    // The seam the frequency scale lights: the dragged one, else the hovered
    // one, -1 for none.
    int activeSeam() const noexcept { return dragged >= 0 ? dragged : hovered; }

    // Ends an open seam drag (the editor closes while the button is down).
    void endGestures();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::String hint (juce::Point<float> local) const override;

private:
    int seamAt (float x) const;
    void wheelStep (float xn, float step);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeZone)
};

} // namespace lumeth::ui
