/*
 * Drives two switches directly through ticks, mouse events and off-screen painting, with no
 * window. A test sets the public state fields, lets a tick turn them into motion, then reads the
 * animated values or samples pixels from a painted image. Thumb and pulse run on the clock, so
 * tests rewrite their start times instead of waiting, while the glow, by contrast, advances by the
 * time step passed to the tick. Clicks on either switch land in one shared counter.
 */
#include <gtest/gtest.h>

#include "ControlTestKit.h"
#include "ui/Clock.h"
#include "ui/Palette.h"
#include "ui/Switch.h"

using namespace lumeth::ui;
using controltest::mouseAt;
using controltest::nearColour;

namespace
{
    struct SwitchFixture : ::testing::Test
    {
        // Declared before the switches because both hold its address: it is built first and
        // destroyed last.
        UiState ui;
        Switch key { "key", "key: turns lumeth into a reharmoniser", &ui };
        Switch custom { "custom", "custom: build your own scale", &ui };
        int clicks = 0;

        SwitchFixture()
        {
            // Bounds are whole numbers, so the fractional design width is rounded up; rounding
            // down could cut off the end of the name.
            key.setBounds (546, 369, (int) std::ceil (key.designWidth()), 18);
            custom.setBounds (600, 369, (int) std::ceil (custom.designWidth()), 18);
            key.onClick = custom.onClick = [this] { ++clicks; };
        }

        // Ticks long enough for every easing to settle; the thumb's move,
        // timed on the clock, is moved into the past first.
        static bool takesClicks (Switch& s)
        {
            bool self = false, children = false;
            s.getInterceptsMouseClicks (self, children);
            return self;
        }

        static void settle (Switch& s)
        {
            // This tick must come first: it notices a changed state and starts the move, which
            // would overwrite start times set earlier. With the starts then far in the past, the
            // 40 ticks of 0.1 s give the step-driven easings 4 s, many times their time constants
            // of under 0.1 s.
            s.tick (0.0f);
            s.moveStart = s.pulseStart = -1e9;
            for (int i = 0; i < 40; ++i)
                s.tick (0.1f);
        }
    };
}

TEST_F (SwitchFixture, WidthIsTheNameAndTheTrack)
{
    EXPECT_GT (custom.designWidth(), key.designWidth());
    // Leaves the name between 10 and 30 units, loose enough for fonts that differ a little between
    // machines.
    EXPECT_GT (key.designWidth(), 31.92f + 1.0f + 10.0f);
    EXPECT_LT (key.designWidth(), 31.92f + 1.0f + 30.0f);
}

TEST_F (SwitchFixture, ReleaseInsideClicksReleaseOutsideCancels)
{
    const float w = (float) key.getWidth();
    struct Case { float x, y; int clicks; };
    // The limits fit a position rounded to whole pixels: w - 0.6 rounds to w - 1, the last column,
    // while w - 0.4 rounds to w, already outside. Likewise 17.4 counts in the 18 high box and 17.6
    // does not.
    const Case cases[] { { 5.0f, 9.0f, 1 }, { 0.0f, 0.0f, 1 }, { w - 0.6f, 17.4f, 1 }, { w - 0.4f, 9.0f, 0 },
                         { 5.0f, 17.6f, 0 }, { -0.6f, 9.0f, 0 }, { 5.0f, 40.0f, 0 } };
    for (const auto& c : cases)
    {
        clicks = 0;
        key.mouseUp (mouseAt (key, { c.x, c.y }));
        EXPECT_EQ (clicks, c.clicks) << c.x << ", " << c.y;
    }
    EXPECT_EQ (key.hint ({ 200.0f, 200.0f }), "key: turns lumeth into a reharmoniser");
}

TEST_F (SwitchFixture, HiddenSwitchFadesShrinksAndTakesNoClicks)
{
    custom.hidden = true;
    // No tick has run since the flag was set, so the click has to be refused by the flag itself,
    // not by the finished fade.
    custom.mouseUp (mouseAt (custom, { 5.0f, 9.0f }));
    EXPECT_EQ (clicks, 0);
    settle (custom);
    settle (key);
    EXPECT_NEAR (custom.fade, 1.0f, 1e-4);
    EXPECT_NEAR (custom.getAlpha(), 0.0f, 1e-3);
    EXPECT_FALSE (takesClicks (custom));
    EXPECT_EQ (key.getAlpha(), 1.0f);
    EXPECT_TRUE (takesClicks (key));

    // At 92 % about the centre the track's left edge moves in by 4 % of the width.
    const float scale = 4.0f;
    // Shrinking to 92 % takes 8 % off the width, half of it on each side: a 50 unit switch would
    // start 2 units in.
    const float w = (float) custom.getWidth();
    const auto shrunk = controltest::litColumns (controltest::paintOnDark (custom, scale), scale,
                                                 { 0.0f, 0.0f, 20.0f, 18.0f }, 12);
    EXPECT_NEAR (shrunk.getStart(), 0.04f * w, 0.3f);

    custom.hidden = false;
    settle (custom);
    EXPECT_EQ (custom.getAlpha(), 1.0f);
    EXPECT_TRUE (takesClicks (custom));
    const auto full = controltest::litColumns (controltest::paintOnDark (custom, scale), scale,
                                               { 0.0f, 0.0f, 20.0f, 18.0f }, 12);
    EXPECT_NEAR (full.getStart(), 0.0f, 0.3f);
    custom.mouseUp (mouseAt (custom, { 5.0f, 9.0f }));
    EXPECT_EQ (clicks, 1);
}

TEST_F (SwitchFixture, SnapTakesTheStateAtOnce)
{
    custom.isOn = true;
    custom.hidden = true;
    custom.snapToState();
    EXPECT_EQ (custom.thumbPos, 1.0f);
    EXPECT_EQ (custom.thumbFrom, 1.0f);
    EXPECT_EQ (custom.thumbTarget, 1.0f);
    EXPECT_EQ (custom.onGlow, 1.0f);
    EXPECT_EQ (custom.fade, 1.0f);
    EXPECT_EQ (custom.getAlpha(), 0.0f);
    EXPECT_FALSE (takesClicks (custom));
    custom.tick (0.016f);                     // nothing left to move
    EXPECT_EQ (custom.thumbPos, 1.0f);
    EXPECT_EQ (custom.pulse, 0.0f);
}

TEST_F (SwitchFixture, ToggleStartsTheThumbMoveAndThePulse)
{
    // Snapping first pins the thumb at the off end, so the next tick sees exactly one change and
    // starts from 0.
    key.snapToState();
    key.isOn = true;
    key.tick (0.016f);
    EXPECT_EQ (key.thumbTarget, 1.0f);
    EXPECT_EQ (key.thumbFrom, 0.0f);
    EXPECT_EQ (key.pulse, 1.0f);
    EXPECT_LT (key.thumbPos, 0.05f);           // the ease starts slowly
    EXPECT_NEAR (key.onGlow, 0.196f, 1e-3);    // 1 - exp(-0.016 / 0.0733333)
    EXPECT_NEAR (key.lit, 0.234f, 1e-3);       // 1 - exp(-0.016 / 0.06)

    // Moves both starts back past their ends: 0.25 s exceeds the 0.24 s move, and the pulse must
    // be over after 0.15 s.
    key.pulseStart = nowSeconds() - 0.15;
    key.moveStart = nowSeconds() - 0.25;
    key.tick (0.016f);
    EXPECT_EQ (key.pulse, 0.0f);
    EXPECT_NEAR (key.thumbPos, 1.0f, 1e-5);
}

TEST_F (SwitchFixture, AReversalMidMoveStartsFromThePositionShown)
{
    for (const bool startOn : { false, true })
    {
        key.isOn = startOn;
        key.snapToState();
        key.isOn = ! startOn;
        // Starts the move; only after this tick can its start time be pushed back to the halfway
        // point.
        key.tick (0.016f);
        key.moveStart = nowSeconds() - 0.12;   // half of the 0.24 s move
        key.tick (0.016f);
        // Kept for the exact comparison below: the reversed move must take over this very value.
        // The bounds rule out a thumb already at an end, where a jump would go unnoticed.
        const float shown = key.thumbPos;
        ASSERT_GT (shown, 0.05f) << startOn;
        ASSERT_LT (shown, 0.95f) << startOn;

        // Back again: the thumb leaves from where it stands, no jump to an end.
        key.isOn = startOn;
        key.tick (0.016f);
        EXPECT_EQ (key.thumbFrom, shown) << startOn;
        EXPECT_EQ (key.thumbTarget, startOn ? 1.0f : 0.0f) << startOn;
        EXPECT_NEAR (key.thumbPos, shown, 0.05f) << startOn;

        key.moveStart = nowSeconds() - 0.25;
        key.tick (0.016f);
        EXPECT_NEAR (key.thumbPos, startOn ? 1.0f : 0.0f, 1e-5) << startOn;
    }
}

TEST_F (SwitchFixture, ThumbAndOnFillAreWhereTheStateSays)
{
    const juce::Colour thumb (0xFFF4F6FAu);
    const float scale = 4.0f;
    const float y = 9.0f;                      // track centre: (18 - 14.44) / 2 + 7.22
    key.snapToState();
    auto off = controltest::paintOnDark (key, scale);
    auto isThumb = [&] (const juce::Image& image, float x)
    {
        return nearColour (controltest::pixelAt (image, scale, x, y), thumb, 2);
    };
    // Off, the thumb spans 1.672 .. 12.768; on, 13.072 .. 24.168.
    for (float x : { 2.0f, 7.0f, 12.4f })
        EXPECT_TRUE (isThumb (off, x)) << x;
    // Just left of the thumb, just right of it, and the centre of its on position, (13.072 +
    // 24.168) / 2 = 18.62.
    for (float x : { 1.3f, 13.2f, 18.6f })
        EXPECT_FALSE (isThumb (off, x)) << x;

    ui.accent = juce::Colour (0xFFC9FFD9u);
    key.isOn = true;
    key.snapToState();
    auto on = controltest::paintOnDark (key, scale);
    for (float x : { 13.4f, 18.6f, 23.9f })
        EXPECT_TRUE (isThumb (on, x)) << x;
    for (float x : { 7.0f, 12.8f, 24.4f })
        EXPECT_FALSE (isThumb (on, x)) << x;
    EXPECT_TRUE (nearColour (controltest::pixelAt (on, scale, 4.0f, y), ui.accent, 3));

    // Prism: the rainbow; 1.125 units in, 0.218 of the way from 0xFF8A5C to 0xFFD36B.
    ui.tone = 1;
    // Painted without another tick, so the tone must be read from the shared state while painting.
    // At scale 4 the pixel at x = 1 covers 1.0 to 1.25, hence the centre at 1.125. Green there is
    // 138 + 0.218 * 73, about 154; red is 255 at both stops.
    auto prism = controltest::paintOnDark (key, scale);
    const auto left = controltest::pixelAt (prism, scale, 1.0f, y);
    EXPECT_GE (left.getRed(), 250);
    EXPECT_NEAR (left.getGreen(), 154, 6);
    EXPECT_LT (left.getBlue(), 0x70);
}

TEST_F (SwitchFixture, NameIsLitWhenOnAndStartsAfterTheTrack)
{
    const float scale = 2.0f;
    const juce::Rectangle<float> label (31.92f, 0.0f, (float) key.getWidth() - 31.92f, 18.0f);
    key.snapToState();
    const auto resting = controltest::paintOnDark (key, scale);
    // The brightest pixel stands for the text colour, since antialiased glyph edges mix with the
    // dark ground.
    EXPECT_TRUE (nearColour (controltest::brightestIn (resting, scale, label), inkMid, 6));
    // The search starts at 26, past the thumb's furthest right edge of 24.168 but before the
    // label, so a name drawn too far left would be caught.
    EXPECT_GE (controltest::litColumns (resting, scale, { 26.0f, 0.0f, 40.0f, 18.0f }, 40).getStart(), 31.92f);

    // Set by hand, without a tick, to test how the name's colour follows this value apart from its
    // easing.
    key.lit = 1.0f;
    EXPECT_TRUE (nearColour (controltest::brightestIn (controltest::paintOnDark (key, scale), scale, label), ink, 6));
}
