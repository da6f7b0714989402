#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse events built by hand for a widget that is not on screen: the main
// mouse source, the widget as event component, a position in its own
// coordinates.
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, int clicks = 1)
{
    const juce::Point<float> p (x, y);
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, p, now, clicks, false);
}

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
