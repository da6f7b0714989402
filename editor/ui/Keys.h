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
    float labelAlpha[numKeys] {};            // opacity of each key's name, set by the editor's timer
    int rootNote = -1;                       // root shown, -1 none
    int hovered = -1;                        // key under the mouse
    int pressed = -1;                        // key under the mouse at mouse-down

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
