#pragma once

#include "Hinted.h"
#include "UiState.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace lumeth::ui
{

// The 25-tick dial that edits one ranged parameter (normalised 0..1). The glass
// ball is drawn by the picture; this component paints the ticks, the number and
// the name and turns drags, double-clicks, the wheel and the arrow keys into
// parameter changes. Every change sits in a change gesture of its own, and
// gestures never overlap: at most one (a drag or a reset glide) is open.
class TickKnob : public juce::Component, public Hinted
{
public:
    static constexpr int numTicks = 25;
    static constexpr float centre = 45.22f;       // dial centre, in knob units
    static constexpr float dragRange = 170.0f;    // units of upward drag from 0 to 1
    static constexpr float step = 0.02f;          // one wheel notch or arrow key
    static constexpr double resetSeconds = 0.28;

    TickKnob (juce::RangedAudioParameter* param, const juce::String& labelName,
              const juce::String& hint, UiState* state);
    ~TickKnob() override;

    juce::RangedAudioParameter* parameter;
    juce::String name;                 // label under the dial
    juce::String hintText;
    juce::String keyHint;              // hint while the key mode shows; empty for none
    UiState* uiState;
    juce::Path tickPaths[numTicks];    // stroked tick outlines of the last paint
    float paintedValue = -1.0f;
    juce::Colour paintedAccent { 0u };
    int paintedTone = -1;
    float dragStartY = 0.0f, dragStartValue = 0.0f;
    bool dragging = false;             // a drag gesture is open
    float resetFrom = 0.0f;            // value when the reset glide began
    double resetStart = -1.0;          // start of the reset glide; <= 0 means none runs

    // One step of the double-click glide to the default, at time now (seconds
    // of the editor's clock). The glide's gesture closes when it arrives.
    void advanceReset (double now);

    // The value, the accent or the tone differ from what the last paint showed.
    bool needsRepaint() const;
    void repaintIfChanged();

    // Closes whichever gesture is open (drag or glide) without changing the value.
    void endGestures();

    // One step up or down, as the wheel and the arrow keys do. Stops a running
    // glide; ignored while a drag is open.
    void nudge (float delta);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    juce::String hint (juce::Point<float> local) const override;

private:
    bool resetRuns() const noexcept { return resetStart > 0.0; }
    void stopReset();
    void setValue (float v);
};

} // namespace lumeth::ui
