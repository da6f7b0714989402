#pragma once

// What the standalone tests read from a picture snapshot.

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace
{
// The picture's mean colour, 0..255 per channel: the tone sets the palette,
// the moment of the animation (and the machine's load) mostly the brightness.
struct Rgb { double r = 0, g = 0, b = 0; };

Rgb meanColour (const juce::Image& image)
{
    Rgb sum;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum.r += c.getRed();
            sum.g += c.getGreen();
            sum.b += c.getBlue();
        }
    const double n = (double) image.getWidth() * image.getHeight();
    return { sum.r / n, sum.g / n, sum.b / n };
}

// How far apart two colours' hues lie: each taken as its shares of r + g + b.
double hueDistance (Rgb a, Rgb b)
{
    const double sa = a.r + a.g + a.b + 1e-9, sb = b.r + b.g + b.b + 1e-9;
    return std::hypot (a.r / sa - b.r / sb, a.g / sa - b.g / sb, a.b / sa - b.b / sb);
}

bool everyPixelOpaque (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 255)
                return false;
    return true;
}

// The pixels of the case (the picture above the horizon at scale 1.3) that
// are lit: the rays stand, not only the horizon.
struct LitCount { int lit = 0, inCase = 0; };

LitCount litCasePixels (const juce::Image& image)
{
    LitCount n;
    for (int y = 30; y < 430; ++y)
        for (int x = 40; x < 940; ++x, ++n.inCase)
        {
            const auto c = image.getPixelAt (x, y);
            n.lit += 0.3f * c.getRed() + 0.5f * c.getGreen() + 0.2f * c.getBlue() > 60.0f ? 1 : 0;
        }
    return n;
}

// The runs are every tone with the key off and on, then tone 1 with the key
// off again (index 2 and the last): two runs of the same settings have the
// same hue, and any two tones lie apart.
template <typename Run>
void expectTonesApart (const std::vector<Run>& runs, const std::vector<Rgb>& means)
{
    ASSERT_EQ (runs.size(), means.size());
    const double sameSettings = hueDistance (means[2], means.back());
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        for (size_t j = i + 1; j + 1 < runs.size(); ++j)
            if (runs[i].tone != runs[j].tone)
            {
                EXPECT_GT (hueDistance (means[i], means[j]), juce::jmax (0.03, 3.0 * sameSettings))
                    << runs[i].name() << " and " << runs[j].name();
            }
}
} // namespace
