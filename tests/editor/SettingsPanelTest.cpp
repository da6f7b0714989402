#include <gtest/gtest.h>

#include "TestMouse.h"
#include "ui/Palette.h"
#include "ui/SettingsPanel.h"

#include <cstdlib>
#include <vector>

using namespace lumeth::ui;
using lumeth::test::mouseEventAt;

namespace
{
    // The panel as the editor lays it out: the whole design area, card at
    // (19.76, 373.49, 304, 98.8). Text area x 34.96, width 273.6; cells
    // 39.0857 wide; hit boxes from y 408.45 to 435.81; label boxes from 413.01.
    struct Laid
    {
        UiState ui;
        juce::Component stage;
        juce::Component sibling;
        SettingsPanel panel { &ui };
        std::vector<float> chosen;
        int closed = 0;

        Laid()
        {
            stage.setBounds (0, 0, 760, 512);
            stage.addChildComponent (panel);
            stage.addAndMakeVisible (sibling);
            panel.setBounds (0, 0, 760, 512);
            panel.card = { 19.76f, 373.49f, 304.0f, 98.8f };
            panel.onScale = [this] (float s) { chosen.push_back (s); };
            panel.onClose = [this]
            {
                EXPECT_FALSE (panel.isVisible());   // hidden before it says so
                ++closed;
            };
        }

        void click (float x, float y) { panel.mouseDown (mouseEventAt (panel, { x, y })); }
    };
}

TEST (SettingsPanel, Scales)
{
    const float expected[] { 0.75f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 2.0f };
    ASSERT_EQ (SettingsPanel::numScales, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (SettingsPanel::panelScales[i], expected[i]);
}

TEST (SettingsPanel, CellHitBoxes)
{
    Laid l;
    struct Case { float x, y; int cell; };
    const Case cases[] {
        { 34.96f, 408.45f, 0 },              // left and top edges inside
        { 34.9f, 420.0f, -1 }, { 54.0f, 408.4f, -1 },
        { 54.0f, 410.0f, 0 },                // above the label box, inside the hit box
        { 54.0f, 435.8f, 0 }, { 54.0f, 435.9f, -1 },
        { 74.0f, 420.0f, 0 }, { 74.1f, 420.0f, 1 },   // cell 0 ends at 74.0457
        { 171.76f, 420.0f, 3 },
        { 308.5f, 420.0f, 6 }, { 308.6f, 420.0f, -1 },
        { 600.0f, 100.0f, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (l.panel.cellAt ({ c.x, c.y }), c.cell) << c.x << ", " << c.y;
}

TEST (SettingsPanel, OpenComesToTheFrontWithNothingHovered)
{
    Laid l;
    l.panel.hovered = 4;
    l.panel.open();
    EXPECT_TRUE (l.panel.isVisible());
    EXPECT_EQ (l.panel.hovered, -1);
    EXPECT_EQ (l.stage.getIndexOfChildComponent (&l.panel), l.stage.getNumChildComponents() - 1);
    EXPECT_FALSE (l.panel.hasKeyboardFocus (true));
}

TEST (SettingsPanel, Clicks)
{
    Laid l;
    l.panel.open();

    l.click (171.76f, 420.0f);               // cell 3
    l.click (54.0f, 410.0f);                 // just above the label of cell 0
    EXPECT_EQ (l.chosen, (std::vector<float> { 1.3f, 0.75f }));
    EXPECT_TRUE (l.panel.isVisible());
    EXPECT_EQ (l.closed, 0);

    l.click (100.0f, 380.0f);                // on the card, above the cells
    l.click (300.0f, 460.0f);                // on the card, the footer
    l.click (19.76f, 373.49f);               // the card's top-left corner
    EXPECT_EQ (l.chosen.size(), 2u);
    EXPECT_TRUE (l.panel.isVisible());
    EXPECT_EQ (l.closed, 0);

    l.click (323.76f, 420.0f);               // just right of the card
    EXPECT_FALSE (l.panel.isVisible());
    EXPECT_EQ (l.closed, 1);
    EXPECT_EQ (l.chosen.size(), 2u);

    l.click (600.0f, 100.0f);                // hidden: nothing more
    EXPECT_EQ (l.closed, 1);
}

TEST (SettingsPanel, HoverFollowsTheMouse)
{
    Laid l;
    l.panel.open();
    l.panel.mouseMove (mouseEventAt (l.panel, { 250.0f, 420.0f }, false));
    EXPECT_EQ (l.panel.hovered, 5);
    EXPECT_TRUE (l.panel.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    l.panel.mouseMove (mouseEventAt (l.panel, { 250.0f, 450.0f }, false));
    EXPECT_EQ (l.panel.hovered, -1);
    EXPECT_TRUE (l.panel.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    l.panel.mouseMove (mouseEventAt (l.panel, { 40.0f, 420.0f }, false));
    EXPECT_EQ (l.panel.hovered, 0);
    l.panel.mouseExit (mouseEventAt (l.panel, { 0.0f, 0.0f }, false));
    EXPECT_EQ (l.panel.hovered, -1);
}

namespace
{
    juce::Image snapshot (SettingsPanel& p) { return p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f); }

    // Cell i's tick: left edge at the rounded cell centre, top at 432.77;
    // 6.46 long when the cell is chosen (to 439.23), else 3.42 (to 436.19).
    const int tickX[7] { 55, 94, 133, 172, 211, 250, 289 };

    // Equal but for the renderer's blend rounding.
    bool nearly (juce::Colour a, juce::Colour b)
    {
        auto close = [] (int x, int y) { return std::abs (x - y) <= 1; };
        return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed())
            && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
    }
}

TEST (SettingsPanel, MarksTheCellOfTheShownScale)
{
    Laid l;
    l.ui.accent = juce::Colour (0xFF8FE9EE);
    const juce::Colour card (0xFF0C0D11);

    struct Case { float shown; int marked; };
    const Case cases[] { { 1.0f, 1 }, { 1.3f, 3 }, { 1.295f, 3 }, { 2.0f, 6 }, { 1.23f, -1 }, { 1.139f, -1 } };
    for (const auto& c : cases)
    {
        l.panel.shownScale = c.shown;
        const auto img = snapshot (l.panel);
        for (int i = 0; i < 7; ++i)
        {
            const auto top = img.getPixelAt (tickX[i], 434);
            const auto tail = img.getPixelAt (tickX[i], 437);
            if (i == c.marked)
            {
                EXPECT_EQ (top, l.ui.accent) << c.shown << " cell " << i;
                EXPECT_EQ (tail, l.ui.accent) << c.shown << " cell " << i;
            }
            else
            {
                EXPECT_TRUE (nearly (top, card.overlaidWith (juce::Colour (0x40FFFFFF)))) << c.shown << " cell " << i;
                EXPECT_EQ (tail, card) << c.shown << " cell " << i;
            }
        }
    }
}

TEST (SettingsPanel, CardShadowAndBorder)
{
    Laid l;
    const auto img = snapshot (l.panel);
    EXPECT_EQ (img.getPixelAt (25, 423), juce::Colour (0xFF0C0D11));                          // card inside
    EXPECT_EQ (img.getPixelAt (100, 475).getARGB(), 0x59000000u);                              // shadow below
    EXPECT_EQ (img.getPixelAt (100, 480).getAlpha(), 0);                                       // past the shadow
    EXPECT_EQ (img.getPixelAt (100, 100).getAlpha(), 0);                                       // the rest is clear
    EXPECT_GT (img.getPixelAt (100, 374).getBrightness(), juce::Colour (0xFF0C0D11).getBrightness()); // border
}
