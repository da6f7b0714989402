#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

// The largest difference of a colour channel between two pictures of one
// size, and the first pixel where it is found.
struct ImageDifference
{
    int largest = 0, x = 0, y = 0;
};

inline ImageDifference largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    ImageDifference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int c = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            if (c > d.largest)
                d = { c, x, y };
        }
    return d;
}
