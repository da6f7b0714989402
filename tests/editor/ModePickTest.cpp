/*
 * Tests a picker with two halves, "fit" on the left and "move" on the right, by calling its mouse
 * handlers, tick and painting directly. choiceAt gives 0, 1 or -1 for a point, and hints, hover
 * and clicks agree with that answer. moveOn is the mode in force and steers selectGlow, while
 * hovered steers hoverGlow; tick eases both with the seconds passed to it, and snapToState puts
 * selectGlow straight on its target.
 */
#include <gtest/gtest.h>

#include "WidgetProbe.h"
#include "ui/ModePick.h"
#include "ui/Palette.h"

#include <vector>

using namespace lumeth::ui;
using widgetprobe::mouseAt;

namespace
{
    // The picker's design rectangle (546.44, 455.24, 193.8, 22.8) rounded outward.
    struct ModePickWidget : ::testing::Test
    {
        // Declared before pick, which holds its address, so it is built first and destroyed last.
        UiState ui;
        ModePick pick { &ui };
        std::vector<bool> picks;

        ModePickWidget()
        {
            pick.setBounds (546, 455, 195, 24);
            pick.onPick = [this] (bool move) { picks.push_back (move); };
        }
    };
}

TEST_F (ModePickWidget, HalvesFrom3_8AboveTheTopTo20_52)
{
    // Lower limits belong to the area and upper limits do not: x 97.5 is already "move" and 195 is
    // outside, y -3.8 is in and 20.52 is out. Negative y down to -3.8 counts although it lies
    // above the component's own top.
    struct Case { float x, y; int choice; };
    const Case cases[] {
        { 0.0f, 0.0f, 0 },
        { 97.4f, 10.0f, 0 },
        { 97.5f, 10.0f, 1 },     // half of 195
        { 194.9f, 10.0f, 1 },
        { 195.0f, 10.0f, -1 },
        { -0.1f, 10.0f, -1 },
        { 10.0f, -3.8f, 0 },
        { 10.0f, -3.9f, -1 },
        { 10.0f, 20.5f, 0 },
        { 10.0f, 20.52f, -1 },
        { 150.0f, 23.0f, -1 },   // inside the bounds, below the labels
    };
    for (const auto& c : cases)
        EXPECT_EQ (pick.choiceAt ({ c.x, c.y }), c.choice) << c.x << ", " << c.y;
}

TEST_F (ModePickWidget, HintsAndClicksBothHalvesAlsoTheModeInForce)
{
    EXPECT_EQ (pick.hint ({ 40.0f, 8.0f }),
               "fit: best on any sound; each frequency goes to its closest in-key note, in-key notes stay");
    EXPECT_EQ (pick.hint ({ 150.0f, 8.0f }),
               "move: best on chords; reshapes the voicing into the new key, can sound wrong on dense mixes");
    EXPECT_EQ (pick.hint ({ 150.0f, 22.0f }), "");

    // Clicking the mode already in force still reports it, hence the leading true. A mouseUp alone
    // is enough for a pick, and the third one, at y 22, is below the labels and adds nothing.
    pick.moveOn = true;
    pick.mouseUp (mouseAt (pick, { 150.0f, 8.0f }));
    pick.mouseUp (mouseAt (pick, { 40.0f, 8.0f }));
    pick.mouseUp (mouseAt (pick, { 40.0f, 22.0f }));
    EXPECT_EQ (picks, (std::vector<bool> { true, false }));

    pick.mouseMove (mouseAt (pick, { 150.0f, 8.0f }));
    EXPECT_EQ (pick.hovered, 1);
    EXPECT_TRUE (pick.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    pick.mouseMove (mouseAt (pick, { 150.0f, 22.0f }));
    EXPECT_EQ (pick.hovered, -1);
    EXPECT_TRUE (pick.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    pick.mouseMove (mouseAt (pick, { 40.0f, 8.0f }));
    pick.mouseExit (mouseAt (pick, { 40.0f, 8.0f }));
    EXPECT_EQ (pick.hovered, -1);
}

TEST_F (ModePickWidget, GlowsFollowTheModeAndSnap)
{
    pick.hovered = 0;
    pick.tick (0.06f);                              // one time constant: 1 - 1/e
    EXPECT_NEAR (pick.selectGlow[0], 0.632121f, 1e-5);
    EXPECT_EQ (pick.selectGlow[1], 0.0f);
    EXPECT_NEAR (pick.hoverGlow[0], 0.632121f, 1e-5);
    EXPECT_EQ (pick.hoverGlow[1], 0.0f);

    pick.moveOn = true;
    // The old choice decays from where it stood, 0.632121 / e = 0.232544, while the new one rises
    // from 0 in the same step.
    pick.tick (0.06f);
    EXPECT_NEAR (pick.selectGlow[0], 0.632121f * 0.367879f, 1e-5);
    EXPECT_NEAR (pick.selectGlow[1], 0.632121f, 1e-5);

    pick.snapToState();
    EXPECT_EQ (pick.selectGlow[0], 0.0f);
    EXPECT_EQ (pick.selectGlow[1], 1.0f);
    pick.moveOn = false;
    pick.snapToState();
    EXPECT_EQ (pick.selectGlow[0], 1.0f);
    EXPECT_EQ (pick.selectGlow[1], 0.0f);
}

TEST_F (ModePickWidget, RepaintsOnGlowOrAccentChangeOnly)
{
    // The glows must already rest on their targets and the current accent must have been painted
    // once, or the first tick would have a change to show.
    pick.snapToState();
    auto& repaints = widgetprobe::RepaintCounter::on (pick);
    widgetprobe::render (pick);

    pick.tick (0.016f);
    EXPECT_EQ (repaints.count, 0);

    // Nobody tells the picker about the new accent; its next tick has to notice it.
    ui.accent = toneAccent (1);
    pick.tick (0.016f);
    EXPECT_EQ (repaints.count, 1);
    widgetprobe::render (pick);

    // The render just before has taken up the accent change, so the second repaint can only come
    // from the glows.
    pick.moveOn = true;
    pick.tick (0.016f);
    EXPECT_EQ (repaints.count, 2);
}

TEST_F (ModePickWidget, PaintsTheDividerAndAStemUnderEachName)
{
    ui.accent = juce::Colour (0xFF8FE9EE);
    pick.moveOn = true;
    pick.snapToState();
    const auto image = widgetprobe::render (pick);

    // Divider at round (97.5) = 98, y 3.8 .. 12.92, white at alpha byte 41.
    EXPECT_EQ (image.getPixelAt (98, 8).getAlpha(), 41);
    // Setting the alpha bits to full leaves only the colour to compare, here pure white.
    EXPECT_EQ (image.getPixelAt (98, 8).getARGB() | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ (image.getPixelAt (98, 15).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (97, 8).getAlpha(), 0);

    // Stems from y 16.72 + 1.9 = 18.62 at round (48.75) = 49 and round (146.25) = 146:
    // the resting "fit" one 3.42 long at alpha byte 76, the selected "move" one
    // in the accent, longer and glowing.
    EXPECT_EQ (image.getPixelAt (49, 20).getAlpha(), 76);
    // The resting stem ends at 18.62 + 3.42 = 22.04, so row 20 is fully covered and row 23 is
    // empty; the selected stem still has ink in row 23.
    EXPECT_EQ (image.getPixelAt (49, 23).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (48, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (146, 20).getARGB(), ui.accent.getARGB());
    EXPECT_GT (image.getPixelAt (146, 23).getAlpha(), 200);
    // The column beside the selected stem holds its glow, whereas the one beside the resting stem
    // is empty.
    EXPECT_GT (image.getPixelAt (145, 20).getAlpha(), 0);

    // The names: "fit" in the resting ink, "move" in the accent.
    const auto fit = widgetprobe::inkIn (image, { 0, 0, 97, 17 }, 100);
    // The two areas skip columns 97 and 98, and so the divider, and stop at row 17, above the
    // stems' start at 18.62, so that the ink measured comes from the names.
    const auto move = widgetprobe::inkIn (image, { 99, 0, 96, 17 }, 100);
    ASSERT_FALSE (fit.box.isEmpty());
    ASSERT_FALSE (move.box.isEmpty());
    // Each name is centred on its half: 195 / 4 = 48.75 and three times that, 146.25.
    EXPECT_NEAR (fit.box.toFloat().getCentreX(), 48.75f, 2.0f);
    EXPECT_NEAR (move.box.toFloat().getCentreX(), 146.25f, 2.0f);
    EXPECT_NEAR (fit.strongest.getRed(), inkMid.getRed(), 6);
    EXPECT_NEAR (move.strongest.getGreen(), ui.accent.getGreen(), 6);
    EXPECT_NEAR (move.strongest.getRed(), ui.accent.getRed(), 6);
}
