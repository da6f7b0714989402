#pragma once

#include "Hinted.h"
#include "Palette.h"
#include "UpdateStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumeth::ui
{

// The update notice in the lower-right corner: right-aligned text only, shown
// while the last status read says a newer version is out.
class UpdateChip : public juce::Button, public Hinted
{
public:
    // Versions longer than this are cut: the chip is a short notice.
    static constexpr int maxVersionLength = 16;

    UpdateChip();
    ~UpdateChip() override;

    // Text "update " and the (cut) version; visible exactly when newer.
    void showStatus (const upd::UpdateStatus& status);

    juce::String hint (juce::Point<float> local) const override;

    juce::Colour chipColour = toneAccent (0);

private:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChip)
};

} // namespace lumeth::ui
