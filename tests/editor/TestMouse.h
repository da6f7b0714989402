#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumeth::test
{

// A mouse event at a point local to c, from the main mouse source, with the
// left button held when down is true. For calling a widget's overrides directly.
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> local, bool down = true)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), local,
             down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, local, now, 1, false };
}

// The same event for a point given in the coordinates of c's top-level parent,
// which stands in for the screen while nothing is on the desktop.
inline juce::MouseEvent mouseEventAtScreen (juce::Component& c, juce::Point<float> screen, bool down = true)
{
    return mouseEventAt (c, c.getLocalPoint (nullptr, screen), down);
}

} // namespace lumeth::test
