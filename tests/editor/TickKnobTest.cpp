/*
 * Drives a TickKnob by calling its mouse, wheel and key handlers directly, then checks the "heat"
 * parameter, the recorded gestures and the painted pixels. In a logged line, b is the start of a
 * gesture, e its end, and the numbers between are the values written inside it. Glides run on
 * times handed to advanceReset, counted from resetStart, so no test waits for a clock. The paint
 * tests change the parameter or the shared UiState, draw the knob into an image and sample it at
 * positions worked out in knob units.
 */
#include <gtest/gtest.h>

#include "ControlTestKit.h"
#include "GestureLog.h"
#include "LumethProcessor.h"
#include "ui/Palette.h"
#include "ui/TickKnob.h"

#include <cmath>
#include <vector>

using namespace lumeth::ui;
using controltest::mouseAt;

namespace
{
    // Member order matters: heat comes out of proc, knob holds heat and the address of ui, and log
    // watches proc, so what is referred to is built first and destroyed last.
    struct KnobFixture : ::testing::Test
    {
        LumethProcessor proc;
        UiState ui;
        juce::RangedAudioParameter* heat = proc.parameters.getParameter ("heat");
        TickKnob knob { heat, "heat", "heat: how strong the shimmer is", &ui };
        editortest::GestureLog log { proc };

        KnobFixture() { knob.setBounds (213, 360, 91, 107); }
        // Runs before the members are destroyed, so a test that stops half-way through a drag or
        // glide still closes its gesture while proc and log exist.
        ~KnobFixture() override { knob.endGestures(); }

        // Clears the log after writing, so the next log.line holds just what the knob did and not
        // this setup value.
        void set (float v)
        {
            heat->setValueNotifyingHost (v);
            log.clear();
        }
        float value() const { return heat->getValue(); }
        // A press and release at one spot opens and closes a gesture without writing a value,
        // which logs as "b e".
        void click (float y)
        {
            knob.mouseDown (mouseAt (knob, { 45.0f, y }));
            knob.mouseUp (mouseAt (knob, { 45.0f, y }));
        }
        void wheel (float dx, float dy)
        {
            juce::MouseWheelDetails w {};
            w.deltaX = dx;
            w.deltaY = dy;
            knob.mouseWheelMove (mouseAt (knob, { 45.0f, 45.0f }), w);
        }
    };
}

TEST_F (KnobFixture, DragOf170UnitsUpSpansTheRangeInOneGesture)
{
    set (0.0f);
    knob.mouseDown (mouseAt (knob, { 45.0f, 80.0f }));
    EXPECT_TRUE (knob.dragging);
    // 85 units up out of 170 is half the range. The later move of 300 units would give 1.76 and is
    // held at 1, yet it is still written, hence the second 1.0000 in the log.
    knob.mouseDrag (mouseAt (knob, { 45.0f, 80.0f - 85.0f }));
    EXPECT_FLOAT_EQ (value(), 0.5f);
    knob.mouseDrag (mouseAt (knob, { 45.0f, 80.0f - 170.0f }));
    EXPECT_FLOAT_EQ (value(), 1.0f);
    knob.mouseDrag (mouseAt (knob, { 45.0f, 80.0f - 300.0f }));
    EXPECT_FLOAT_EQ (value(), 1.0f);
    knob.mouseDrag (mouseAt (knob, { 45.0f, 400.0f }));
    EXPECT_FLOAT_EQ (value(), 0.0f);
    knob.mouseUp (mouseAt (knob, { 45.0f, 400.0f }));
    EXPECT_FALSE (knob.dragging);
    EXPECT_EQ (log.line ("heat"), "b 0.5000 1.0000 1.0000 0.0000 e");
}

TEST_F (KnobFixture, DoubleClickGlidesToTheDefaultInsideOneGesture)
{
    set (0.9f);
    click (40.0f);
    click (40.0f);
    knob.mouseDoubleClick (mouseAt (knob, { 45.0f, 40.0f }, 2));
    // A resetStart above zero means a glide is running, zero or less means none. The times below
    // are counted from it, so the test stops here if no glide began.
    ASSERT_GT (knob.resetStart, 0.0);
    EXPECT_FLOAT_EQ (knob.resetFrom, 0.9f);

    const double t0 = knob.resetStart;
    knob.advanceReset (t0 + 0.07);      // a quarter: ease 0.0625, 0.9 - 0.4 * 0.0625
    knob.advanceReset (t0 + 0.14);      // half: 0.7
    knob.advanceReset (t0 + 0.28);      // there: the default 0.5, and the gesture closes
    EXPECT_LE (knob.resetStart, 0.0);
    knob.advanceReset (t0 + 0.5);       // nothing runs any more
    // The two clicks give the two empty pairs; the third b belongs to the glide and stays open
    // until the default is reached. The logged values fit an ease of 4t³ up to half-way: 4 * 0.25³
    // = 0.0625 gives 0.8750, and 4 * 0.5³ = 0.5 gives 0.7000.
    EXPECT_EQ (log.line ("heat"), "b e b e b 0.8750 0.7000 0.5000 e");
}

TEST_F (KnobFixture, PressDuringTheGlideStopsItWhereItIsAndStartsADrag)
{
    set (0.9f);
    knob.mouseDoubleClick (mouseAt (knob, { 45.0f, 40.0f }, 2));
    const double t0 = knob.resetStart;
    knob.advanceReset (t0 + 0.14);
    // The press has to close the glide's gesture before opening its own, or the log would show two
    // starts in a row. The advanceReset after it must then write nothing. The drag starts from the
    // value the glide had reached: 0.7 + 17 / 170 = 0.8.
    knob.mouseDown (mouseAt (knob, { 45.0f, 40.0f }));
    knob.advanceReset (t0 + 0.28);
    EXPECT_FLOAT_EQ (value(), 0.7f);
    knob.mouseDrag (mouseAt (knob, { 45.0f, 40.0f - 17.0f }));
    knob.mouseUp (mouseAt (knob, { 45.0f, 23.0f }));
    EXPECT_EQ (log.line ("heat"), "b 0.7000 e b 0.8000 e");
}

TEST_F (KnobFixture, WheelAndArrowsStepInGesturesOfTheirOwn)
{
    set (0.5f);
    // Only the sign of deltaY counts: 0.3 moves up by 0.02, while -1.0 and -0.1 both move down by
    // 0.02.
    wheel (0.0f, 0.3f);
    wheel (0.0f, -1.0f);
    wheel (0.0f, -0.1f);
    wheel (0.7f, 0.0f);                 // sideways scrolling changes nothing
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    // Returning false leaves the key unused, so JUCE can offer it to other handlers.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_EQ (log.line ("heat"), "b 0.5200 e b 0.5000 e b 0.4800 e b 0.5000 e b 0.5200 e b 0.5000 e b 0.4800 e");

    // A step past either end stops at the end: 0.01 - 0.02 gives exactly 0, and 0.99 + 0.02
    // exactly 1.
    set (0.01f);
    knob.nudge (-0.02f);
    EXPECT_EQ (value(), 0.0f);
    set (0.99f);
    knob.nudge (0.02f);
    EXPECT_EQ (value(), 1.0f);
}

TEST_F (KnobFixture, NudgesNeverNestInsideAnotherGesture)
{
    set (0.9f);
    knob.mouseDoubleClick (mouseAt (knob, { 45.0f, 40.0f }, 2));
    const double t0 = knob.resetStart;
    knob.advanceReset (t0 + 0.14);
    wheel (0.0f, 1.0f);                 // ends the glide's gesture, then steps
    knob.advanceReset (t0 + 0.28);      // the glide is over
    EXPECT_EQ (log.line ("heat"), "b 0.7000 e b 0.7200 e");

    log.clear();
    knob.mouseDown (mouseAt (knob, { 45.0f, 40.0f }));
    wheel (0.0f, 1.0f);                 // ignored during a drag
    // The key is reported as used even though the drag keeps it from changing the value.
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    knob.mouseUp (mouseAt (knob, { 45.0f, 40.0f }));
    EXPECT_EQ (log.line ("heat"), "b e");
    EXPECT_FLOAT_EQ (value(), 0.72f);
}

TEST_F (KnobFixture, EndGesturesClosesAnOpenDragOrGlide)
{
    set (0.3f);
    knob.mouseDown (mouseAt (knob, { 45.0f, 40.0f }));
    knob.endGestures();
    EXPECT_FALSE (knob.dragging);
    // The gesture is already closed, so this late release must not log a second e.
    knob.mouseUp (mouseAt (knob, { 45.0f, 40.0f }));
    knob.mouseDoubleClick (mouseAt (knob, { 45.0f, 40.0f }, 2));
    knob.mouseDoubleClick (mouseAt (knob, { 45.0f, 40.0f }, 2));   // a second glide replaces the first
    knob.endGestures();
    knob.endGestures();
    EXPECT_LE (knob.resetStart, 0.0);
    // No advanceReset ran, so neither glide moved the value.
    EXPECT_FLOAT_EQ (value(), 0.3f);
    EXPECT_EQ (log.line ("heat"), "b e b e b e");
}

TEST_F (KnobFixture, HintFollowsTheKeyModeWhenThereIsAKeyHint)
{
    knob.keyHint = "heat: colour on the tuned notes";
    struct Case { float blend; const char* hint; };
    // The switch lies just above one half: a blend of 0.5 still shows the ordinary hint, 0.51 the
    // key hint.
    const Case cases[] { { 0.0f, "heat: how strong" }, { 0.5f, "heat: how strong" }, { 0.51f, "heat: colour" },
                         { 1.0f, "heat: colour" } };
    for (const auto& c : cases)
    {
        ui.keyBlend = c.blend;
        EXPECT_TRUE (knob.hint ({ 5.0f, 100.0f }).startsWith (c.hint)) << c.blend;
    }
    // keyBlend is still 1 from the last case, so this shows that an empty keyHint falls back to
    // the ordinary hint even in full key mode.
    knob.keyHint = {};
    EXPECT_TRUE (knob.hint ({}).startsWith ("heat: how strong"));
}

// Painting stores what was drawn, and needsRepaint compares against that. One input changes
// between paints, so a true answer can come only from that input.
TEST_F (KnobFixture, RepaintIsNeededWhenValueAccentOrToneDifferFromTheLastPaint)
{
    EXPECT_TRUE (knob.needsRepaint());
    controltest::paintOnDark (knob, 1.0f);
    EXPECT_FALSE (knob.needsRepaint());
    heat->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (knob.needsRepaint());
    controltest::paintOnDark (knob, 1.0f);
    ui.tone = 2;
    EXPECT_TRUE (knob.needsRepaint());
    controltest::paintOnDark (knob, 1.0f);
    ui.accent = juce::Colour (0xFF8FE9EEu);
    EXPECT_TRUE (knob.needsRepaint());
}

namespace
{
    enum class Tick { faint, accent, white };

    // Tick i's middle, in knob units: angle 135 + 11.25 i degrees, radius 31.4.
    juce::Point<float> tickMiddle (int i)
    {
        // Y grows downwards, so the angles run clockwise from the lower left: tick 12 is at 270
        // degrees, straight up at about (45.22, 13.81), and tick 24 at 405 degrees, the lower
        // right.
        const double a = (135.0 + 11.25 * i) * juce::MathConstants<double>::pi / 180.0;
        return { (float) (45.22 + 31.407 * std::cos (a)), (float) (45.22 + 31.407 * std::sin (a)) };
    }

    Tick classify (juce::Colour c, juce::Colour accent)
    {
        if (controltest::nearColour (c, white, 7))
            return Tick::white;
        if (controltest::nearColour (c, accent, 7))
            return Tick::accent;
        // Faint ticks are known by being dark, not by an exact colour. A bright colour that is
        // neither white nor the accent fails here and still counts as faint, because a function
        // that returns a value can't use ASSERT.
        EXPECT_LT (controltest::brightness (c), 110) << c.toDisplayString (true);
        return Tick::faint;
    }
}

TEST_F (KnobFixture, LitTicksFollowTheValue)
{
    ui.accent = juce::Colour (0xFF8FE9EEu);
    ui.tone = 2;
    struct Case { float value; int accentTicks; int whiteTick; };
    // The white tick is the value times 24, rounded, with accent ticks below it: 0.02 gives 0.48,
    // so tick 0, and 0.021 gives 0.504, so tick 1. At 0.003 even tick 0 stays faint, so a value
    // this close to zero lights nothing.
    const Case cases[] { { 0.0f, 0, -1 }, { 0.003f, 0, -1 }, { 0.5f, 12, 12 }, { 1.0f, 24, 24 }, { 0.02f, 0, 0 },
                         { 0.021f, 1, 1 } };
    const float scale = 4.0f;
    for (const auto& c : cases)
    {
        heat->setValueNotifyingHost (c.value);
        const auto image = controltest::paintOnDark (knob, scale);
        for (int i = 0; i < TickKnob::numTicks; ++i)
        {
            const auto p = tickMiddle (i);
            const Tick expected = i == c.whiteTick ? Tick::white : (i < c.accentTicks ? Tick::accent : Tick::faint);
            EXPECT_EQ (classify (controltest::pixelAt (image, scale, p.x, p.y), ui.accent), expected)
                << "value " << c.value << " tick " << i;
        }
    }
}

TEST_F (KnobFixture, PrismTicksRunThroughTheHues)
{
    ui.tone = 1;
    // A white accent can't be mistaken for the hues checked below. At value 1 the white tick is
    // number 24, which leaves ticks 0 and 12 in their own colours.
    ui.accent = juce::Colour (0xFFFFFFFFu);
    heat->setValueNotifyingHost (1.0f);
    const float scale = 4.0f;
    const auto image = controltest::paintOnDark (knob, scale);
    // hue 0, saturation 0.9, brightness 0.72: (184, 18, 18); tick 12 has hue
    // 12/24 * 290/360 = 0.4028 (145 degrees): red 18, green 184, blue 18 + 166 * 25/60 = 87.
    struct Case { int tick; int r, g, b; };
    const Case cases[] { { 0, 184, 18, 18 }, { 12, 18, 184, 87 } };
    for (const auto& c : cases)
    {
        const auto p = tickMiddle (c.tick);
        const auto px = controltest::pixelAt (image, scale, p.x, p.y);
        EXPECT_NEAR (px.getRed(), c.r, 4) << c.tick;
        EXPECT_NEAR (px.getGreen(), c.g, 4) << c.tick;
        EXPECT_NEAR (px.getBlue(), c.b, 4) << c.tick;
    }
}

TEST_F (KnobFixture, NumberSitsInTheDialAndTheNameBelowIt)
{
    heat->setValueNotifyingHost (0.5f);
    const float scale = 2.0f;
    const auto image = controltest::paintOnDark (knob, scale);
    const auto number = controltest::litColumns (image, scale, { 25.0f, 35.0f, 40.0f, 20.0f }, 120);
    // The middle of an empty range would mean nothing, so the test stops if no digits were found.
    ASSERT_FALSE (number.isEmpty());
    EXPECT_NEAR ((number.getStart() + number.getEnd()) * 0.5f, 45.22f, 1.0f);
    const auto label = controltest::litColumns (image, scale, { 0.0f, 86.64f, 91.0f, 20.36f }, 120);
    ASSERT_FALSE (label.isEmpty());
    EXPECT_NEAR ((label.getStart() + label.getEnd()) * 0.5f, 45.5f, 1.0f);
    // The strip between the dial and the name must stay dark, so neither may spill into it.
    EXPECT_EQ (controltest::litColumns (image, scale, { 0.0f, 80.0f, 91.0f, 6.0f }, 120).getLength(), 0.0f);
}

TEST_F (KnobFixture, GlowBetweenTheTicksGrowsFrom50To90)
{
    // Half-way between two ticks the glow is all there is; its alpha byte is
    // 50 at 0 and 90 at 1, so the light it adds there grows by 90 / 50 (a
    // little more, as the renderer rounds the faint glow down in 8 bits).
    ui.accent = juce::Colour (0xFF8FE9EEu);
    const float scale = 4.0f;
    int added[2] {};
    for (int v = 0; v < 2; ++v)
    {
        heat->setValueNotifyingHost ((float) v);
        const auto image = controltest::paintOnDark (knob, scale);
        for (int gap = 0; gap < TickKnob::numTicks - 1; ++gap)
            for (float r : { 29.5f, 30.5f, 31.5f, 32.5f, 33.5f })
            {
                // 140.625 is 135 plus half of the 11.25 degree spacing, so the samples fall midway
                // between neighbouring ticks, at five radii around the tick middle of 31.4.
                const double a = (140.625 + 11.25 * gap) * juce::MathConstants<double>::pi / 180.0;
                const auto px = controltest::pixelAt (image, scale, (float) (45.22 + r * std::cos (a)),
                                                      (float) (45.22 + r * std::sin (a)));
                added[v] += px.getGreen() - controltest::background.getGreen();
            }
    }
    // Makes sure there is enough light to measure before dividing by it; a tiny sum would make the
    // ratio mostly rounding error.
    ASSERT_GT (added[0], 300) << added[1];
    EXPECT_NEAR ((float) added[1] / (float) added[0], 1.8f, 0.3f) << added[0] << " " << added[1];
}
