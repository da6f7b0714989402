/*
 * Drives a slab of three stacked tone rows, each 31.16 high, through mouse events, selectTone and
 * tick, then checks its fields, its onPick calls and its painted image. selectTone decides whether
 * the bead jumps or starts a timed move; tick places the bead by the clock and eases the glows,
 * which paint turns into name colours. Each test gets a new slab from the fixture, so no selection
 * carries over.
 */
#include <gtest/gtest.h>

#include "ControlTestKit.h"
#include "ui/Clock.h"
#include "ui/Palette.h"
#include "ui/ToneSlab.h"

#include <vector>

using namespace lumeth::ui;
using controltest::mouseAt;

namespace
{
    struct SlabFixture : ::testing::Test
    {
        UiState ui;
        ToneSlab slab { &ui };
        std::vector<int> picks;

        SlabFixture()
        {
            // Three rows of 31.16 end at 93.48, so a thin strip of this 94 height belongs to no
            // row.
            slab.setBounds (19, 369, 168, 94);
            slab.onPick = [this] (int row) { picks.push_back (row); };
        }
    };
}

TEST_F (SlabFixture, ReleaseOnAnotherRowPicksItAndNothingElseDoes)
{
    // Row 0 is selected, so a release on it must stay silent. That case runs after rows 1 and 2
    // were picked, so it also shows that a release reports the row without selecting it.
    slab.selectTone (0, true, nowSeconds());
    struct Case { float x, y; std::vector<int> picked; };
    const Case cases[] {
        { 84.0f, 45.0f, { 1 } },       // row 1
        { 84.0f, 62.4f, { 2 } },       // row 2 starts at 62.32
        { 84.0f, 10.0f, {} },          // the selected row
        { 84.0f, 93.6f, {} },          // below the third row, still inside the bounds
        { 84.0f, 120.0f, {} },         // released below the slab
        { 84.0f, -0.5f, {} },          // above it
        { 168.0f, 45.0f, {} },         // right of it
        { -0.5f, 45.0f, {} },          // left of it
    };
    for (const auto& c : cases)
    {
        picks.clear();
        slab.mouseUp (mouseAt (slab, { c.x, c.y }));
        EXPECT_EQ (picks, c.picked) << c.x << ", " << c.y;
    }
}

TEST_F (SlabFixture, HoverAndHintFollowTheRows)
{
    const char* const starts[3] { "haze: best on pads", "prism: best on leads", "pool: best on drums" };
    for (int row = 0; row < 3; ++row)
    {
        // Gives y = 30, 61.16 and 92.32, each 1.16 above the lower edge of its row, where a wrong
        // row height would show.
        const juce::Point<float> p { 20.0f, 31.16f * (float) row + 30.0f };
        slab.mouseMove (mouseAt (slab, p));
        EXPECT_EQ (slab.hovered, row);
        EXPECT_TRUE (slab.hint (p).startsWith (starts[row])) << row;
    }
    slab.mouseMove (mouseAt (slab, { 20.0f, 93.6f }));
    EXPECT_EQ (slab.hovered, -1);
    EXPECT_TRUE (slab.hint ({ 20.0f, 93.6f }).isEmpty());

    // hovered is already -1 here, so row 0 is hovered first to give the exit something to clear.
    slab.mouseMove (mouseAt (slab, { 20.0f, 5.0f }));
    slab.mouseExit (mouseAt (slab, { 20.0f, 5.0f }));
    EXPECT_EQ (slab.hovered, -1);
}

TEST_F (SlabFixture, FirstAndForcedSelectionsJumpLaterOnesMoveTheBead)
{
    slab.selectTone (2, false, 100.0);              // first selection: no move
    EXPECT_EQ (slab.selected, 2);
    EXPECT_FLOAT_EQ (slab.beadY, 64.98f);           // 2 * 31.16 + 2.66
    EXPECT_FLOAT_EQ (slab.beadFrom, 64.98f);
    EXPECT_FLOAT_EQ (slab.beadTo, 64.98f);
    EXPECT_EQ (slab.pickTime, -1e9);

    slab.selectTone (0, false, 100.0);              // host change: the bead moves
    EXPECT_EQ (slab.selected, 0);
    EXPECT_EQ (slab.pickTime, 100.0);
    EXPECT_FLOAT_EQ (slab.rowsMoved, 2.0f);
    EXPECT_FLOAT_EQ (slab.beadFrom, 64.98f);
    EXPECT_FLOAT_EQ (slab.beadTo, 2.66f);

    // A jump would have put beadFrom at 2.66; the 64.98 kept below shows that the earlier move is
    // untouched.
    slab.selectTone (0, true, 200.0);               // same tone, forced: left alone
    EXPECT_EQ (slab.pickTime, 100.0);
    EXPECT_FLOAT_EQ (slab.beadFrom, 64.98f);

    slab.selectTone (1, true, 200.0);               // forced change: jump
    EXPECT_EQ (slab.pickTime, 100.0);
    EXPECT_FLOAT_EQ (slab.beadY, 33.82f);
    EXPECT_FLOAT_EQ (slab.beadFrom, 33.82f);
    EXPECT_FLOAT_EQ (slab.beadTo, 33.82f);
}

TEST_F (SlabFixture, TickRunsTheBeadOnTheClockAndEasesTheGlows)
{
    slab.selectTone (0, true, 0.0);
    // With its start 1000 s ahead the bead must wait at its old place, 2.66, while the glows,
    // which follow the step given to tick, already ease.
    slab.selectTone (2, false, nowSeconds() + 1000.0);   // a move that has not started yet
    slab.hovered = 1;
    slab.tick (0.1f);
    EXPECT_FLOAT_EQ (slab.beadY, 2.66f);
    EXPECT_NEAR (slab.selectGlow[2], 0.698806f, 1e-5);   // 1 - exp(-0.1 * 12)
    EXPECT_EQ (slab.selectGlow[0], 0.0f);
    EXPECT_NEAR (slab.hoverGlow[1], 0.713495f, 1e-5);    // 1 - exp(-0.1 / 0.08)
    EXPECT_EQ (slab.hoverGlow[2], 0.0f);

    slab.pickTime = nowSeconds() - 0.16;                 // half-way: the ease is slow at first
    // The step is zero, so the bead can only get its place from pickTime and the clock.
    slab.tick (0.0f);
    EXPECT_GT (slab.beadY, 2.66f);
    EXPECT_LT (slab.beadY, 64.98f);

    slab.pickTime = nowSeconds() - 0.33;                 // over
    slab.tick (0.0f);
    EXPECT_FLOAT_EQ (slab.beadY, 64.98f);
}

TEST_F (SlabFixture, NamesAreCentredInTheirRowsAndColouredByTheirGlows)
{
    ui.accent = juce::Colour (0xFF8FE9EEu);
    // Set by hand with no tick, so paint sees exact glows: row 0 hovered, row 1 neither, row 2
    // selected, matching the order of expected.
    slab.selectGlow[2] = 1.0f;
    slab.hoverGlow[0] = 1.0f;
    const float scale = 2.0f;
    const auto image = controltest::paintOnDark (slab, scale);
    EXPECT_EQ (slab.paintedAccent, ui.accent);

    const juce::Colour expected[3] { ink, inkMid, ui.accent };
    for (int row = 0; row < 3; ++row)
    {
        const juce::Rectangle<float> area (0.0f, 31.16f * (float) row, 168.0f, 31.16f);
        const auto c = controltest::brightestIn (image, scale, area);
        EXPECT_NEAR (c.getRed(), expected[row].getRed(), 6) << row;
        EXPECT_NEAR (c.getGreen(), expected[row].getGreen(), 6) << row;
        EXPECT_NEAR (c.getBlue(), expected[row].getBlue(), 6) << row;

        const auto columns = controltest::litColumns (image, scale, area, 40);
        ASSERT_FALSE (columns.isEmpty()) << row;
        // 84 is half the slab's width of 168, so the columns are in slab units although the image
        // is twice as large.
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) * 0.5f, 84.0f, 1.0f) << row;
    }
}
