#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "Hinted.h"
#include "KeyGeometry.h"
#include "ParamSnapshot.h"

#include <functional>

namespace lumeth::ui
{

// The one-octave keyboard. A click sets the root or, in custom mode, switches
// a note of the custom scale; the editor decides which through onNote. The
// glass keys are the picture's: this component paints only the root's name
// and takes the mouse.
class Keys : public juce::Component, public Hinted
{
public:
    Keys();

    std::function<void (int note)> onNote;   // pitch class 0..11 clicked
    bool customEdit = false;                 // clicks edit the custom scale
    bool active = true;                      // the keyboard takes the mouse ("key" on)
    dsp::KeyMask mask = 0;                   // pitch classes in force
    float labelAlpha[numKeys] {};            // opacity of each key's name, set by tick
    float keyGlow[numKeys] {};               // each key's glow in the picture, eased by tick
    int rootNote = -1;                       // root shown, -1 none
    int hovered = -1;                        // key under the mouse
    int pressed = -1;                        // key under the mouse at mouse-down

    // Key mode on: the keyboard takes the mouse.
    void setActive (bool on) { active = on; }

    // The key in force: its pitch classes, the root shown (-1 for none) and
    // whether clicks edit the custom scale.
    void showKey (dsp::KeyMask keyMask, int root, bool editsCustom);

    // Eases each key's glow (the root toward 5, the key's other notes toward
    // 2, the rest toward 0.06; tau 0.07 s) and shows the root's name as its
    // appear value passes 0.75; repaints when a name changed.
    void tick (float dt, const float (&appear)[numKeys]);

    // The key under p, black keys first (they lie on top); -1 for none.
    int keyAt (juce::Point<float> p) const;

    juce::String hint (juce::Point<float> local) const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<float> restRect (int pitchClass) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keys)
};

} // namespace lumeth::ui
