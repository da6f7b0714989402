#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumeth::ui
{

// Mix-in of every interactive widget: the hint line asks it what to say for a
// mouse position in the widget's own coordinates. An empty text means no hint.
class Hinted
{
public:
    virtual ~Hinted() = default;
    virtual juce::String hint (juce::Point<float> local) const = 0;
};

} // namespace lumeth::ui
