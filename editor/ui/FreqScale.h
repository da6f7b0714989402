#pragma once

#include "UiState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumeth::ui
{

// The logarithmic frequency axis under the case: decade ticks and labels, and
// the two seams of the tuned range with their frequencies. It never takes the
// mouse. The editor's timer copies the seams into it and decides when it
// repaints (it keeps paintedKeyBlend and paintedAccent up to date).
class FreqScale : public juce::Component
{
public:
    explicit FreqScale (UiState* ui);

    float loPos = 0.0f;
    float hiPos = 1.0f;
    bool keyOn = true;
    int activeSeam = -1;
    float paintedKeyBlend = -1.0f;
    juce::Colour paintedAccent;
    UiState* ui;

    // Key mode on or off: the scale shows the key's range or the whole axis.
    void setKeyOn (bool on);

    // Follows the range display's shown seams and its lit seam, the key-mode
    // blend and the accent; repaints only when one of them changed.
    void follow (float lo, float hi, int seam, float keyBlend, juce::Colour accent);

    void paint (juce::Graphics& g) override;

private:
    void paintTicks (juce::Graphics& g, float width) const;
    void paintSeam (juce::Graphics& g, float width, int seam, float strength) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqScale)
};

} // namespace lumeth::ui
