#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand for the widget and editor tests: the main mouse
// source, the widget as event component, a position in its own coordinates.
namespace lumeth::test
{

// A mouse event at a point local to c, with the left button held when down
// is true. For calling a widget's overrides directly.
inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> local, bool down = true, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), local,
             down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, local, now, clicks, false };
}

// The same event for a point given in the coordinates of c's top-level parent,
// which stands in for the screen while nothing is on the desktop.
inline juce::MouseEvent mouseEventAtScreen (juce::Component& c, juce::Point<float> screen, bool down = true)
{
    return mouseEventAt (c, c.getLocalPoint (nullptr, screen), down);
}

// Events without a button held, as moves, clicks and releases arrive.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, int clicks = 1)
{
    return mouseEventAt (c, p, false, clicks);
}

inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, int clicks = 1)
{
    return mouseAt (c, { x, y }, clicks);
}

// A vertical wheel step.
inline juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails w {};
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

} // namespace lumeth::test

// The range and gesture tests call these unqualified.
using lumeth::test::mouseAt;
using lumeth::test::wheelOf;
