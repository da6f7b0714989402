#include <gtest/gtest.h>

#include "ui/Gear.h"
#include "ui/Palette.h"

#include <cmath>

using namespace lumeth::ui;

namespace
{
    // The gear at its laid-out size, 19 by 19, painted at twice the size so
    // that the points below lie well inside or well outside every stroke.
    juce::Image paintGear (Gear& gear, bool highlighted, bool down)
    {
        juce::Image img (juce::Image::ARGB, 38, 38, true);
        juce::Graphics g (img);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        gear.paintButton (g, highlighted, down);
        return img;
    }

    // The pixel at radius r (in the gear's own units) and angle a from the
    // downward direction, turning toward +x.
    juce::Colour at (const juce::Image& img, float r, float degrees)
    {
        const float a = degrees * juce::MathConstants<float>::pi / 180.0f;
        return img.getPixelAt ((int) std::floor (2.0f * (9.5f + r * std::sin (a))),
                               (int) std::floor (2.0f * (9.5f + r * std::cos (a))));
    }
}

TEST (Gear, NameHintAndCursor)
{
    UiState ui;
    Gear gear (&ui);
    EXPECT_EQ (gear.getName(), juce::String ("settings"));
    EXPECT_FALSE (gear.panelOpen);
    juce::Component& asComponent = gear;
    auto* hinted = dynamic_cast<Hinted*> (&asComponent);
    ASSERT_NE (hinted, nullptr);
    EXPECT_EQ (hinted->hint ({ 3.0f, 4.0f }),
               juce::String ("settings: make the window bigger or smaller, and see which version you have"));
    EXPECT_TRUE (gear.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (Gear, RingAndEightTeeth)
{
    UiState ui;
    Gear gear (&ui);
    gear.setBounds (19, 479, 19, 19);
    const auto img = paintGear (gear, false, false);

    // R = 8.5: the ring spans radius 3.57 to 5.95, teeth of width 2.72 run
    // from radius 5.474 to 8.5 every 45 degrees starting straight down.
    EXPECT_EQ (at (img, 0.0f, 0.0f).getAlpha(), 0);        // hollow centre
    EXPECT_EQ (at (img, 2.5f, 22.5f).getAlpha(), 0);
    for (int i = 0; i < 8; ++i)
    {
        const float tooth = 45.0f * (float) i;
        EXPECT_EQ (at (img, 4.76f, tooth + 22.5f), inkMid) << i;     // ring between teeth
        EXPECT_EQ (at (img, 7.6f, tooth), inkMid) << i;              // tooth
        EXPECT_EQ (at (img, 7.6f, tooth + 22.5f).getAlpha(), 0) << i; // gap between teeth
        EXPECT_EQ (at (img, 7.6f, tooth + 15.0f).getAlpha(), 0) << i; // 1.97 beside the tooth's axis
    }
    EXPECT_EQ (at (img, 9.2f, 0.0f).getAlpha(), 0);        // teeth end at R
}

TEST (Gear, ColourFollowsPanelAndMouse)
{
    UiState ui;
    ui.accent = juce::Colour (0xFF8FE9EE);
    Gear gear (&ui);
    gear.setBounds (19, 479, 19, 19);

    struct Case { bool open, highlighted, down; juce::Colour colour; };
    const Case cases[] {
        { false, false, false, inkMid }, { false, true, false, ink }, { false, false, true, ink },
        { true, false, false, ui.accent }, { true, true, true, ui.accent },
    };
    for (const auto& c : cases)
    {
        gear.panelOpen = c.open;
        EXPECT_EQ (at (paintGear (gear, c.highlighted, c.down), 7.6f, 0.0f), c.colour)
            << c.open << c.highlighted << c.down;
    }
}
