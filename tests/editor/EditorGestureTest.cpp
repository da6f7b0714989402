/*
 * Drives an open editor through its widget callbacks and mouse handlers and compares the begin,
 * change and end events recorded from the processor with the gestures expected. The tests set
 * parameters first, then call open(), then start a GestureLog, so the set-up writes stay out of
 * the comparison. The log hangs on the processor, not on the editor, so it can still be read after
 * the window is gone.
 */
#include "EditorTestKit.h"
#include "TestMouse.h"

using editortest::EditorTest;
using editortest::Events;
using editortest::GestureLog;

namespace
{
Events oneGesture (const char* id)
{
    const std::string p (id);
    return { "begin " + p, "change " + p, "end " + p };
}

// Joins the parts in the order given, so a comparison against the result also checks which
// parameter's gesture comes first.
Events concat (std::initializer_list<Events> parts)
{
    Events out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// Ticks the editor's timer as the message loop would, until done or 2 s.
template <typename Done>
void tickUntil (LumethEditor& e, Done done)
{
    // 125 rounds of 16 ms make the 2 s. The condition is asked before the sleep, so one that
    // already holds costs no tick. Running out of time is not reported: the caller's own checks
    // have to catch it.
    for (int i = 0; i < 125 && ! done(); ++i)
    {
        juce::Thread::sleep (16);
        e.timerCallback();
    }
}
}

// Every edit a widget makes is one change gesture of its own.
TEST_F (EditorTest, EachWidgetEditIsOneGesture)
{
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();

    // The cases run in this order on one editor and build on each other. Midi is switched and
    // switched back before the scale case, because picking a scale with midi on would add a midi
    // gesture. Key comes last, and its click takes it from 1 to 0.
    const struct { const char* what; std::function<void()> act; Events expected; } cases[] {
        { "mute low", [&] { e.muteLow.onClick(); }, oneGesture ("mutelo") },
        { "mute high", [&] { e.muteHigh.onClick(); }, oneGesture ("mutehi") },
        { "tone", [&] { e.toneSlab.onPick (2); }, oneGesture ("tone") },
        { "midi", [&] { e.midiSwitch.onClick(); }, oneGesture ("midi") },
        { "midi back", [&] { e.midiSwitch.onClick(); }, oneGesture ("midi") },
        { "move", [&] { e.modePick.onPick (true); }, oneGesture ("move") },
        { "root", [&] { e.keys.onNote (4); }, oneGesture ("root") },
        { "scale", [&] { e.scaleRail.onPick (3); }, oneGesture ("scale") },
        { "key", [&] { e.keySwitch.onClick(); }, oneGesture ("key") },
    };
    for (const auto& c : cases)
    {
        GestureLog log (proc);
        c.act();
        EXPECT_EQ (log.events, c.expected) << c.what;
    }
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "tone"), 2.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "root"), 4.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "scale"), 3.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "key"), 0.0f);
    EXPECT_EQ (e.paramView().tone, 2);            // each callback syncs at once
    EXPECT_FALSE (e.paramView().key);
}

// A seam drag from mouse-down to mouse-up is one gesture, however many steps.
TEST_F (EditorTest, SeamDragIsOneGesture)
{
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();
    ASSERT_TRUE (e.rangeZone.active);
    auto& zone = e.rangeZone;
    const float w = (float) zone.getWidth();
    // Positions 0 to 1 span 94 % of the zone's width after a 3 % inset: at 722 wide and with lo at
    // 30 Hz (position 0.0587) the seam is at about 61.5.
    const float seamX = w * (0.03f + 0.94f * zone.loPos);

    GestureLog log (proc);
    zone.mouseDown (lumeth::test::mouseEventAt (zone, { seamX, 100.0f }));
    zone.mouseDrag (lumeth::test::mouseEventAt (zone, { seamX + 40.0f, 100.0f }));
    zone.mouseDrag (lumeth::test::mouseEventAt (zone, { seamX + 80.0f, 100.0f }));
    zone.mouseUp (lumeth::test::mouseEventAt (zone, { seamX + 80.0f, 100.0f }, false));
    EXPECT_EQ (log.events, (Events { "begin lo", "change lo", "change lo", "end lo" }));
    EXPECT_GT (editortest::plainValue (proc, "lo"), 30.0f);

    // The seam's frequency is 20 x 1000^position: the case edge asks for 20 Hz.
    GestureLog edge (proc);
    e.beginSeamDrag (1);
    e.dragSeam (1, 1.0f);
    e.endSeamDrag (1);
    // Position 1 is the top of the scale: 20 x 1000^1 = 20000 Hz.
    EXPECT_NEAR (editortest::plainValue (proc, "hi"), 20000.0f, 1.0f);
    EXPECT_EQ (edge.events, oneGesture ("hi"));
}

// Two clicks make two empty gestures; the double-click then glides to the
// default inside a third.
TEST_F (EditorTest, KnobDoubleClickGlidesToTheDefaultInOneGesture)
{
    editortest::setPlain (proc, "heat", 0.9f);
    auto& e = open();
    auto& knob = e.heatKnob;
    GestureLog log (proc);
    const juce::Point<float> at (45.0f, 45.0f);
    // JUCE delivers a double-click after the second mouse-up, so both clicks are played out in
    // full first.
    for (int click = 0; click < 2; ++click)
    {
        knob.mouseDown (lumeth::test::mouseEventAt (knob, at));
        knob.mouseUp (lumeth::test::mouseEventAt (knob, at, false));
    }
    knob.mouseDoubleClick (lumeth::test::mouseEventAt (knob, at, false));
    tickUntil (e, [&] { return knob.resetStart <= 0.0; });

    const Events expected { "begin heat", "end heat", "begin heat", "end heat", "begin heat", "change heat", "end heat" };
    // folded() counts a run of changes as one, so the number of glide steps does not matter here.
    // Six of the expected events are begins and ends, so more than seven in the raw log means at
    // least two changes.
    EXPECT_EQ (log.folded(), expected);
    EXPECT_GT (log.events.size(), expected.size());          // a glide, not a jump
    EXPECT_FLOAT_EQ (knob.parameter->getValue(), knob.parameter->getDefaultValue());
}

// Picking a scale turns custom and midi off: up to three gestures, the scale first.
TEST_F (EditorTest, PickingAScaleWithCustomAndMidiOnMakesThreeGestures)
{
    editortest::setPlain (proc, "key", 1.0f);
    editortest::setPlain (proc, "custom", 1.0f);
    editortest::setPlain (proc, "midi", 1.0f);
    auto& e = open();

    GestureLog log (proc);
    e.scaleRail.onPick (5);
    EXPECT_EQ (log.events, concat ({ oneGesture ("scale"), oneGesture ("custom"), oneGesture ("midi") }));
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "scale"), 5.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "custom"), 0.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "midi"), 0.0f);

    // With both off already, the current scale clicked again is one gesture.
    GestureLog again (proc);
    e.scaleRail.onPick (5);
    EXPECT_EQ (again.events, (Events { "begin scale", "change scale", "end scale" }));
}

TEST_F (EditorTest, ResettingTheRangeIsTwoGestures)
{
    editortest::setPlain (proc, "lo", 200.0f);
    editortest::setPlain (proc, "hi", 2000.0f);
    auto& e = open();
    GestureLog log (proc);
    e.rangeZone.onReset();
    EXPECT_EQ (log.events, concat ({ oneGesture ("lo"), oneGesture ("hi") }));
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "lo"), 30.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "hi"), 8000.0f);
    // The zone's target moves within the call, with no timer tick in between. 30 Hz is 1.5 times
    // the 20 Hz at position 0, hence the 1.5.
    EXPECT_NEAR (e.rangeZone.loTarget, 0.0586971f, 1e-6);     // ln 1.5 / ln 1000
}

// Closing the window in the middle of a drag or a glide ends the gesture it had open.
TEST_F (EditorTest, ClosingMidGestureEndsEveryOpenGesture)
{
    editortest::setPlain (proc, "key", 1.0f);
    const struct { const char* what; std::function<void (LumethEditor&)> start; const char* id; } cases[] {
        { "knob drag", [] (LumethEditor& e) { e.densityKnob.mouseDown (lumeth::test::mouseEventAt (e.densityKnob, { 45.0f, 45.0f })); }, "density" },
        { "knob glide", [] (LumethEditor& e) { e.mixKnob.mouseDoubleClick (lumeth::test::mouseEventAt (e.mixKnob, { 45.0f, 45.0f }, false)); }, "mix" },
        { "seam drag", [] (LumethEditor& e)
          {
              auto& z = e.rangeZone;
              const float x = (float) z.getWidth() * (0.03f + 0.94f * z.hiPos);
              z.mouseDown (lumeth::test::mouseEventAt (z, { x, 50.0f }));
          }, "hi" },
    };
    for (const auto& c : cases)
    {
        auto& e = open();
        GestureLog log (proc);
        c.start (e);
        ASSERT_EQ (log.events.front(), std::string ("begin ") + c.id) << c.what;
        // No mouse-up and no tick comes before this, so the end has to come from the editor's own
        // teardown.
        editor.reset();
        EXPECT_EQ (log.events.back(), std::string ("end ") + c.id) << c.what;
        // An end sent twice would still leave the right event last, so the ends are counted too.
        EXPECT_EQ (std::count (log.events.begin(), log.events.end(), std::string ("end ") + c.id), 1) << c.what;
    }
}
