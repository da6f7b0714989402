#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "TestMouse.h"

// Small probes for widget tests: a repaint counter and
// a look at what a widget painted.
namespace widgetprobe
{

using lumeth::test::mouseAt;

// Counts the component's repaint requests (JUCE hands every repaint of a
// visible component to its cached image first).
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    // Installs a counter on c (which owns it from then on) and makes c visible;
    // counting starts after that.
    static RepaintCounter& on (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        c.setVisible (true);
        counter->count = 0;
        return *counter;
    }
};

// The component's own paint at the given scale on a transparent image.
inline juce::Image render (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paint (g);
    return image;
}

// The pixels of image with an alpha above minAlpha: their bounding box (empty
// when none) and the most opaque one.
struct Ink
{
    juce::Rectangle<int> box;
    juce::Colour strongest { 0x00000000 };
};

inline Ink inkIn (const juce::Image& image, juce::Rectangle<int> area, int minAlpha = 8)
{
    Ink ink;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() <= minAlpha)
                continue;
            const juce::Rectangle<int> pixel (x, y, 1, 1);
            ink.box = ink.box.isEmpty() ? pixel : ink.box.getUnion (pixel);
            if (c.getAlpha() > ink.strongest.getAlpha())
                ink.strongest = c;
        }
    return ink;
}

inline Ink inkIn (const juce::Image& image, int minAlpha = 8) { return inkIn (image, image.getBounds(), minAlpha); }

} // namespace widgetprobe
