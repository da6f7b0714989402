/*
 * Checks a rail of nine scale names: the font and gaps it picks for a width, the cell a point
 * hits, its hints, picks, glows, repaints and painted pixels. The fixture sizes the rail before
 * each test, which fills labelRects, and collects what onPick reports. The tests set the rail's
 * state directly, move time on by passing seconds to tick, and then read the glows or render an
 * image, so no real clock is involved. A typed suite at the end runs the same fade and click
 * checks on ScaleRail and ModePick, steering both through keyBlend in the UiState they point to.
 */
#include <gtest/gtest.h>

#include "Parameters.h"
#include "WidgetProbe.h"
#include "ui/ModePick.h"
#include "ui/Palette.h"
#include "ui/ScaleRail.h"
#include "ui/UiFont.h"

#include <cmath>
#include <vector>

using namespace lumeth::ui;
using widgetprobe::mouseAt;

namespace
{
    // Sum of the nine names' text widths at a font height.
    float namesWidth (float fontHeight)
    {
        // Measured with the font the rail is expected to use, so the width thresholds below follow
        // the font and need no fixed numbers. On top of the text, neededWidth adds 82.08 for the
        // cells and 97.28 for the gaps.
        const auto font = uiFont (1, fontHeight);
        float sum = 0.0f;
        for (const auto& name : lumeth::scaleNames())
            sum += font.getStringWidthFloat (name);
        return sum;
    }

    // Nine cells of text + 9.12 and eight gaps of at least 12.16.
    float neededWidth (float fontHeight) { return namesWidth (fontHeight) + 9.0f * 9.12f + 8.0f * 12.16f; }

    // The rail's design rectangle (144.4, 19, 599.64, 30.4) rounded outward.
    struct ScaleRailWidget : ::testing::Test
    {
        // Declared before the rail, which holds a pointer to it: members are destroyed in reverse
        // order, so ui outlives the rail.
        UiState ui;
        ScaleRail rail { &ui };
        std::vector<int> picks;

        ScaleRailWidget()
        {
            // The right edge 744.04 rounds up to 745 and the bottom 49.4 to 50, which gives 601 by
            // 31 from (144, 19).
            rail.setBounds (144, 19, 601, 31);
            rail.onPick = [this] (int j) { picks.push_back (j); };
        }

        // In the rail's own coordinates and read from the current layout, so it stays right after
        // a resize.
        juce::Point<float> cellCentre (int j) const { return rail.labelRects[j].getCentre(); }
    };
}

TEST_F (ScaleRailWidget, KeepsTheLargestFontThatLeavesGapsOf12_16)
{
    struct Case { int width; float fontHeight; bool wideGap; };
    // Each threshold is tried from both sides in whole units, since setSize takes integers:
    // rounded up, the width just holds the font with its gaps; rounded down, it is just too narrow
    // and the next smaller font must be taken.
    const Case cases[] {
        { 5000, 12.312f, true },
        { (int) std::ceil (neededWidth (12.312f)), 12.312f, true },
        { (int) std::floor (neededWidth (12.312f)), 11.78f, true },
        { (int) std::ceil (neededWidth (11.248f)), 11.248f, true },
        { (int) std::floor (neededWidth (11.248f)), 10.64f, true },
        { (int) std::floor (neededWidth (10.64f)), 10.26f, true },
        { (int) std::floor (neededWidth (10.26f)), 10.26f, false },   // none fits: the smallest stays
        { 100, 10.26f, false },                                       // cells overlap
    };

    for (const auto& c : cases)
    {
        rail.setSize (c.width, 31);
        EXPECT_FLOAT_EQ (rail.fontHeight, c.fontHeight) << c.width;
        EXPECT_EQ (rail.gap >= 12.16f, c.wideGap) << c.width;

        const auto font = uiFont (1, c.fontHeight);
        for (int j = 0; j < 9; ++j)
        {
            // A cell is as wide as its text plus 9.12 and starts one gap after the previous cell
            // ends. The height stays 20.52 whatever font was chosen.
            const auto& r = rail.labelRects[j];
            EXPECT_NEAR (r.getWidth(), font.getStringWidthFloat (lumeth::scaleNames()[j]) + 9.12f, 1e-3) << j;
            EXPECT_EQ (rail.labelWidths[j], r.getWidth());
            EXPECT_EQ (r.getY(), 0.0f);
            EXPECT_NEAR (r.getHeight(), 20.52f, 1e-5);
            const float start = j == 0 ? 0.0f : rail.labelRects[j - 1].getRight() + rail.gap;
            EXPECT_NEAR (r.getX(), start, 1e-3) << j;
        }
        // Nine cells and eight gaps fill the width exactly.
        EXPECT_NEAR (rail.labelRects[8].getRight(), (float) c.width, 1e-2) << c.width;
    }

    // The padding of nine cells alone takes 82.08 of the 100 units, which leaves 17.92 for all
    // nine names. The gap turns negative to make the last cell still end at 100, so neighbours
    // overlap.
    rail.setSize (100, 31);
    EXPECT_LT (rail.gap, 0.0f);
    EXPECT_LT (rail.labelRects[1].getX(), rail.labelRects[0].getRight());
}

TEST_F (ScaleRailWidget, HitCellsGrowBy4_56AboveAndBelow)
{
    // The cases below step from a cell's right edge into the gap. With no gap that point would
    // already belong to cell 1.
    ASSERT_GE (rail.gap, 12.16f);   // the 601-unit rail has room between its names
    const auto& first = rail.labelRects[0];
    const auto& last = rail.labelRects[8];
    struct Case { float x, y; int cell; };
    // The left edge belongs to a cell and the right edge does not. Only the height grows, to the
    // span from -4.56 to 25.08; sideways a cell ends with its rectangle, so the right edge of the
    // last one already misses.
    const Case cases[] {
        { first.getX(), 10.0f, 0 },
        { first.getRight() - 0.01f, 10.0f, 0 },
        { first.getRight(), 10.0f, -1 },             // into the gap
        { first.getRight() + rail.gap, 10.0f, 1 },
        { 5.0f, -4.5f, 0 },
        { 5.0f, -4.6f, -1 },
        { 5.0f, 25.05f, 0 },                         // 20.52 + 4.56 = 25.08
        { 5.0f, 25.1f, -1 },
        { last.getRight() - 0.01f, 0.0f, 8 },
        { last.getRight(), 0.0f, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rail.scaleAt ({ c.x, c.y }), c.cell) << c.x << ", " << c.y;
}

TEST_F (ScaleRailWidget, HintTable)
{
    // In cell order: entry j is expected at the centre of cell j, so reordering the scales means
    // reordering this table too.
    const char* const hints[9] {
        "major: bright and settled, the everyday happy key",
        "minor: darker and sadder, most of today's music",
        "dorian: minor with a raised sixth, soulful and a little hopeful",
        "phrygian: minor with a flat second, dark and tense, Spanish and metal colours",
        "lydian: major with a raised fourth, dreamy and floating, film scores",
        "mixolydian: major with a flat seventh, bluesy and loose, rock and funk",
        "harmonic minor: minor with a raised seventh, dramatic and exotic",
        "pentatonic: five notes of major, nothing clashes, open and simple",
        "minor pentatonic: five notes of minor, bluesy and safe on anything",
    };
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ (rail.hint (cellCentre (j)), juce::String (hints[j])) << j;
    // One unit past the first cell is in the gap, and y 28 is below 25.08 although still inside
    // the 31-unit rail. Both give an empty hint.
    EXPECT_EQ (rail.hint ({ rail.labelRects[0].getRight() + 1.0f, 10.0f }), "");
    EXPECT_EQ (rail.hint ({ 5.0f, 28.0f }), "");
}

TEST_F (ScaleRailWidget, EveryReleaseOnANamePicksItAlsoTheScaleInForce)
{
    // Scale 1 is already in force, yet a release on it must still reach onPick: the rail does not
    // filter repeats. No press comes first, so the release position alone decides.
    rail.scaleIndex = 1;
    rail.mouseUp (mouseAt (rail, cellCentre (1)));
    rail.mouseUp (mouseAt (rail, cellCentre (8)));
    rail.mouseUp (mouseAt (rail, { rail.labelRects[3].getRight() + 1.0f, 10.0f }));   // gap
    EXPECT_EQ (picks, (std::vector<int> { 1, 8 }));

    rail.mouseMove (mouseAt (rail, cellCentre (4)));
    EXPECT_EQ (rail.hovered, 4);
    EXPECT_TRUE (rail.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    rail.mouseMove (mouseAt (rail, { 5.0f, 28.0f }));
    EXPECT_EQ (rail.hovered, -1);
    EXPECT_TRUE (rail.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    rail.mouseMove (mouseAt (rail, cellCentre (2)));
    // The exit event still carries a point on cell 2, so hovered must be cleared without a hit
    // test.
    rail.mouseExit (mouseAt (rail, cellCentre (2)));
    EXPECT_EQ (rail.hovered, -1);
}

TEST_F (ScaleRailWidget, GlowsEaseWithA60msTimeConstantAndSnap)
{
    // Each tick moves a glow toward its target by the share 1 - exp(-dt / 0.06). Two ticks of 0.06
    // therefore reach 1 - exp(-2) = 0.864665.
    rail.scaleIndex = 5;
    rail.hovered = 2;
    rail.tick (0.06f);                              // one time constant: 1 - 1/e
    EXPECT_NEAR (rail.selectGlow[5], 0.632121f, 1e-5);
    EXPECT_NEAR (rail.hoverGlow[2], 0.632121f, 1e-5);
    rail.tick (0.06f);
    EXPECT_NEAR (rail.selectGlow[5], 0.864665f, 1e-5);
    for (int j = 0; j < 9; ++j)
    {
        // Holds both ways: the glow of cell 5 must have left zero and every other one must be
        // exactly zero.
        EXPECT_EQ (rail.selectGlow[j] == 0.0f, j != 5) << j;
        EXPECT_EQ (rail.hoverGlow[j] == 0.0f, j != 2) << j;
    }

    // The scale changes: the old one fades out as the new one comes in.
    rail.scaleIndex = 0;
    // Half a time constant: the old glow keeps exp(-0.5) = 0.606531 of its value, and the new one
    // gains the remaining 0.393469.
    rail.tick (0.03f);
    EXPECT_NEAR (rail.selectGlow[5], 0.864665f * 0.606531f, 1e-5);
    EXPECT_NEAR (rail.selectGlow[0], 0.393469f, 1e-5);

    // Snapping puts the selection on the scale in force at once, hover untouched.
    rail.setInterceptsMouseClicks (false, false);
    rail.snapToState();
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ (rail.selectGlow[j], j == 0 ? 1.0f : 0.0f) << j;
    // After 0.15 s in all the hover glow stands at 1 - exp(-2.5) = 0.918. Snapping must neither
    // finish nor clear it.
    EXPECT_GT (rail.hoverGlow[2], 0.8f);
    // Both start as true, so a false below can only have come from the call.
    bool clicks = true, childClicks = true;
    rail.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);   // snapping leaves clicks as they are
}

TEST_F (ScaleRailWidget, RepaintsOnlyWhenSomethingItPaintsChanged)
{
    rail.snapToState();
    auto& repaints = widgetprobe::RepaintCounter::on (rail);
    // Without this render the first tick could still find the accent or override different from
    // what was last painted, and the count of 0 would not hold.
    widgetprobe::render (rail);                     // a paint takes the accent and override

    rail.tick (0.016f);
    EXPECT_EQ (repaints.count, 0);

    rail.overridden = true;
    rail.tick (0.016f);
    EXPECT_EQ (repaints.count, 1);
    // Painting takes over the new state. Otherwise the next tick would ask for a repaint because
    // of this change too, and the accent test would prove nothing.
    widgetprobe::render (rail);

    ui.accent = toneAccent (2);
    rail.tick (0.016f);
    EXPECT_EQ (repaints.count, 2);
    widgetprobe::render (rail);

    rail.hovered = 3;
    rail.tick (0.016f);
    EXPECT_EQ (repaints.count, 3);
    rail.hovered = -1;
    // A tick of 0.1 s leaves exp(-0.1 / 0.06) = 0.189 of the distance, so the small hover glow
    // falls below 0.0001 within about five ticks. The other ticks are margin.
    for (int i = 0; i < 200; ++i)
        rail.tick (0.1f);                           // settles to within 0.0001
    // Compared with itself because the number of repaints during the fade is not part of the
    // contract.
    const int settled = repaints.count;
    rail.tick (0.1f);
    EXPECT_EQ (repaints.count, settled);
}

TEST_F (ScaleRailWidget, PaintsNamesInTheirInkAndStemsUnderThem)
{
    ui.accent = juce::Colour (0xFF8FE9EE);
    rail.scaleIndex = 2;
    // Snapping and setting the hover glow by hand give the final colours at once: cell 2 is
    // selected, cell 4 hovered and cell 0 at rest.
    rail.snapToState();
    rail.hoverGlow[4] = 1.0f;

    auto textInk = [this] (const juce::Image& image, int j)
    {
        // The container covers rows 0 to 20 of a 20.52-unit cell. Its last row is cut off as a
        // margin against the stem's glow, which begins just below at 21.42.
        return widgetprobe::inkIn (image, rail.labelRects[j].getSmallestIntegerContainer()
                                              .withTrimmedBottom (1), 100).strongest;
    };
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        // Six steps per channel leave room for rounding in the blended text edges. Alpha is not
        // compared.
        return std::abs (a.getRed() - b.getRed()) <= 6 && std::abs (a.getGreen() - b.getGreen()) <= 6
               && std::abs (a.getBlue() - b.getBlue()) <= 6;
    };

    auto image = widgetprobe::render (rail);
    EXPECT_TRUE (near (textInk (image, 0), inkMid));
    EXPECT_TRUE (near (textInk (image, 4), ink));
    EXPECT_TRUE (near (textInk (image, 2), ui.accent));

    // Stems at the rounded cell centre from y 20.52 + 1.9 = 22.42: to 25.84 at
    // rest, to 28.88 when selected, inside a glow from 21.42 to 29.88 and
    // from cx - 1.5 to cx + 2.5.
    for (int j : { 0, 2 })
    {
        // Rounded as the painter does it. A different rounding would look one pixel beside the
        // stem and miss its full alpha.
        const int cx = (int) std::round (rail.labelRects[j].getCentreX());
        const bool selected = j == 2;
        auto alphaAt = [&image, cx] (int dx, int y) { return image.getPixelAt (cx + dx, y).getAlpha(); };
        // Row 24 lies wholly inside both stems, so it shows their plain opacity: 255 when selected
        // and 76, about 0.3 of 255, at rest. Rows 22 and 25 are covered only in part, so they are
        // just tested for some ink.
        EXPECT_EQ (alphaAt (0, 24), selected ? 255 : 76) << j;
        EXPECT_GT (alphaAt (0, 22), 0) << j;
        EXPECT_EQ (alphaAt (0, 21) > 0, selected) << j;
        EXPECT_GT (alphaAt (0, 25), 0) << j;
        EXPECT_EQ (alphaAt (0, 26) > 0, selected) << j;
        // The selected stem ends at 28.88 and covers 0.88 of this row, about 224 of 255, hence a
        // limit of 200 that the faint glow alone should not reach.
        EXPECT_EQ (alphaAt (0, 28) > 200, selected) << j;   // the stem itself, over its glow
        EXPECT_EQ (alphaAt (0, 29) > 0, selected) << j;
        EXPECT_EQ (alphaAt (0, 30), 0) << j;
        EXPECT_EQ (alphaAt (-1, 24) > 0, selected) << j;
        // The glow ends at cx + 2.5 and covers half of this pixel. One pixel further out, at 3,
        // nothing may be painted, and likewise at -3 on the left.
        EXPECT_EQ (alphaAt (2, 24) > 0, selected) << j;
        EXPECT_EQ (alphaAt (-3, 24), 0) << j;
        EXPECT_EQ (alphaAt (3, 24), 0) << j;
    }
    EXPECT_TRUE (near (image.getPixelAt ((int) std::round (rail.labelRects[2].getCentreX()), 24), ui.accent));

    // Overridden by custom or midi: every name in the dark ink, hover or not.
    rail.overridden = true;
    // No tick is needed, since painting reads the override directly. Cell 2, the selected one, is
    // still expected in the accent; cells 0 and 4 turn dark.
    image = widgetprobe::render (rail);
    for (int j : { 0, 2, 4 })
        EXPECT_TRUE (near (textInk (image, j), j == 2 ? ui.accent : inkDark)) << j;
}

// Both key-mode pickers follow the key-mode blend the same way.
template <typename Widget>
struct KeyModePickers : ::testing::Test
{
    UiState ui;
    Widget widget { &ui };
};

using PickerTypes = ::testing::Types<ScaleRail, ModePick>;
// A type added to the list gets both tests below. It has to be built from a UiState pointer and
// offer tick and snapToState.
TYPED_TEST_SUITE (KeyModePickers, PickerTypes);

TYPED_TEST (KeyModePickers, FadeWithTheKeyModeAndTakeClicksPastHalfTheBlend)
{
    // Alpha is smoothstep of t = 2 keyBlend - 1, held at 0 from 0.5 down: 0.6 gives t = 0.2 and
    // 0.2 * 0.2 * (3 - 0.4) = 0.104. Clicks depend on keyBlend being above 0.5, not on the alpha,
    // so 0.51 takes them while still invisible. The last case follows two closed ones and shows
    // that clicks come back.
    struct Case { float keyBlend; float alpha; bool clicks; };
    const Case cases[] {
        { 1.0f, 1.0f, true },
        { 0.75f, 0.5f, true },      // smoothstep (0.5)
        { 0.6f, 0.104f, true },     // smoothstep (0.2) = 0.04 * 2.6
        { 0.51f, 0.0f, true },      // 0.0012: below one alpha step, yet clickable
        { 0.5f, 0.0f, false },
        { 0.2f, 0.0f, false },
        { 0.9f, 0.896f, true },     // smoothstep (0.8) = 0.64 * 1.4
    };
    auto& w = this->widget;
    for (const auto& c : cases)
    {
        this->ui.keyBlend = c.keyBlend;
        w.tick (0.016f);
        // A component keeps its alpha in 8 bits, so the value read back may be off by half a step
        // of 1/255.
        EXPECT_NEAR (w.getAlpha(), c.alpha, 0.5f / 255.0f + 1e-4f) << c.keyBlend;
        bool clicks = false, childClicks = true;
        w.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_EQ (clicks, c.clicks) << c.keyBlend;
        EXPECT_FALSE (childClicks);
    }

    this->ui.keyBlend = 0.75f;
    // Snapping alone must apply the alpha; the loop left it at 0.896.
    w.snapToState();
    EXPECT_NEAR (w.getAlpha(), 0.5f, 0.5f / 255.0f + 1e-4f);
}

TYPED_TEST (KeyModePickers, WithKeyOffClicksReachWhatLiesBeneath)
{
    juce::Component parent, beneath;
    parent.setBounds (0, 0, 300, 60);
    // getComponentAt finds nothing in an invisible parent, and a new component starts invisible.
    parent.setVisible (true);
    beneath.setBounds (0, 0, 300, 60);
    parent.addAndMakeVisible (beneath);
    // Added last, so it lies on top of beneath and gets the point (10, 5) whenever it takes
    // clicks.
    parent.addAndMakeVisible (this->widget);
    this->widget.setBounds (0, 0, 300, 30);

    this->ui.keyBlend = 0.0f;
    // The tick passes the blend on to the click setting. Until it runs, the hit test still answers
    // for the old blend.
    this->widget.tick (0.016f);
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (10, 5)), &beneath);

    this->ui.keyBlend = 1.0f;
    this->widget.tick (0.016f);
    EXPECT_EQ (parent.getComponentAt (juce::Point<int> (10, 5)), &this->widget);
    // The widget belongs to the fixture and outlives this local parent, so it is detached first.
    parent.removeAllChildren();
}
