#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "TestMouse.h"

#include <cstdlib>

// Synthetic input and painted pictures for the widget tests.
namespace controltest
{

inline const juce::Colour background { 0xFF030304 };

using lumeth::test::mouseAt;

// The component's own paint on the dark stage colour, at the given scale.
template <typename Widget>
juce::Image paintOnDark (Widget& w, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) w.getWidth() * scale),
                       juce::roundToInt ((float) w.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    w.paint (g);
    return image;
}

// The pixel at a point given in design units.
inline juce::Colour pixelAt (const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt ((int) (x * scale), (int) (y * scale));
}

inline int brightness (juce::Colour c) { return juce::jmax (c.getRed(), c.getGreen(), c.getBlue()); }

// Red, green and blue each within tolerance.
inline bool nearColour (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// The brightest pixel inside area (design units).
inline juce::Colour brightestIn (const juce::Image& image, float scale, juce::Rectangle<float> area)
{
    const auto px = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    juce::Colour best = background;
    for (int y = px.getY(); y < px.getBottom(); ++y)
        for (int x = px.getX(); x < px.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) > brightness (best))
                best = image.getPixelAt (x, y);
    return best;
}

// The columns, in design units, of pixels in area brighter than the threshold.
inline juce::Range<float> litColumns (const juce::Image& image, float scale, juce::Rectangle<float> area, int threshold)
{
    const auto px = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    int first = -1, last = -1;
    for (int x = px.getX(); x < px.getRight(); ++x)
        for (int y = px.getY(); y < px.getBottom(); ++y)
            if (brightness (image.getPixelAt (x, y)) > threshold)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    if (first < 0)
        return {};
    return { (float) first / scale, (float) (last + 1) / scale };
}

} // namespace controltest
