/*
 * Shows an update's version as a right-aligned text button, with its text and visibility both
 * taken from the latest status.
 */
#include "UpdateChip.h"

#include "UiFont.h"

namespace lumeth::ui
{

UpdateChip::UpdateChip() : juce::Button ("update")
{
    setButtonText ("update");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

UpdateChip::~UpdateChip() = default;

void UpdateChip::showStatus (const upd::UpdateStatus& status)
{
    // substring stops at the string's end, so a short version passes whole; the text is at most 7
    // + 16 = 23 characters.
    setButtonText ("update " + status.version.substring (0, maxVersionLength));
    setVisible (status.newer);
}

juce::String UpdateChip::hint (juce::Point<float>) const
{
    return "a newer lumeth is out: click to get it";
}

void UpdateChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (highlighted || down ? ink : chipColour);
    g.setFont (uiFont (UiFace::label, 12.16f));
    g.drawText (getButtonText(), getLocalBounds().toFloat(), juce::Justification::centredRight, false);
}

} // namespace lumeth::ui
