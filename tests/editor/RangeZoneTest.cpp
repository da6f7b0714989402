#include <gtest/gtest.h>

#include "TestMouse.h"
#include "ui/Clock.h"
#include "ui/RangeZone.h"

#include <vector>

using namespace lumeth::ui;

namespace
{
    // The case with key on, (19.76, 56.24, 720.48, 282.72), rounded outward.
    // Across its width 722 an axis position p sits at x = 722 (0.03 + 0.94 p):
    // 0.1 -> 89.528, 0.2 -> 157.396, 0.3 -> 225.264, 0.4 -> 293.132,
    // 0.5 -> 361, 0.6 -> 428.868, 0.9 -> 632.472; and a seam is in reach
    // while the mouse is less than 10.64 units from it.
    struct Call
    {
        char kind;      // 's' start, 'd' drag, 'e' end, 'r' reset
        int seam;
        float pos;
    };

    struct Fixture
    {
        RangeZone zone;
        std::vector<Call> calls;

        Fixture (float lo = 0.4f, float hi = 0.6f)
        {
            zone.setBounds (19, 56, 722, 283);
            zone.active = true;
            place (lo, hi);
            zone.onDragStart = [this] (int s) { calls.push_back ({ 's', s, 0.0f }); };
            zone.onDrag = [this] (int s, float p) { calls.push_back ({ 'd', s, p }); };
            zone.onDragEnd = [this] (int s) { calls.push_back ({ 'e', s, 0.0f }); };
            zone.onReset = [this] { calls.push_back ({ 'r', -1, 0.0f }); };
        }

        void place (float lo, float hi)
        {
            zone.loPos = zone.loTarget = lo;
            zone.hiPos = zone.hiTarget = hi;
        }

        void move (float x) { zone.mouseMove (mouseAt (zone, x, 100.0f)); }
        void down (float x) { zone.mouseDown (mouseAt (zone, x, 100.0f)); }
        void drag (float x) { zone.mouseDrag (mouseAt (zone, x, 100.0f)); }
        void up (float x) { zone.mouseUp (mouseAt (zone, x, 100.0f)); }
        void wheel (float x, float dy) { zone.mouseWheelMove (mouseAt (zone, x, 100.0f), wheelOf (dy)); }
        void doubleClick (float x) { zone.mouseDoubleClick (mouseAt (zone, x, 100.0f, 2)); }
    };

    void expectCalls (const std::vector<Call>& got, const std::vector<Call>& want)
    {
        ASSERT_EQ (got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
        {
            EXPECT_EQ (got[i].kind, want[i].kind) << i;
            EXPECT_EQ (got[i].seam, want[i].seam) << i;
            EXPECT_NEAR (got[i].pos, want[i].pos, 1e-5) << i;
        }
    }

    // One complete gesture moving a seam.
    std::vector<Call> gesture (int seam, float pos) { return { { 's', seam, 0 }, { 'd', seam, pos }, { 'e', seam, 0 } }; }

    const juce::String switchOn = "switch the key on to choose which part of the spectrum gets tuned";
}

TEST (RangeZone, TakesTheNearerSeamWithinReach)
{
    struct Case { float lo, hi, x; bool active; int seam; };
    const Case cases[] {
        { 0.4f, 0.6f, 293.132f, true, 0 },
        { 0.4f, 0.6f, 303.132f, true, 0 },            // 10 units right of the low seam
        { 0.4f, 0.6f, 282.632f, true, 0 },            // 10.5 left
        { 0.4f, 0.6f, 304.132f, true, -1 },           // 11: out of reach
        { 0.4f, 0.6f, 418.868f, true, 1 },            // 10 left of the high seam
        { 0.4f, 0.6f, 361.0f, true, -1 },             // halfway: nearer is high, but far
        { 0.5f, 0.5f, 361.0f, true, 1 },              // a tie goes to the high seam
        { 0.5f, 0.5f, 355.0f, true, 1 },
        { 0.5f, 0.5f, 367.0f, true, 1 },
        { 0.4f, 0.6f, 293.132f, false, -1 },          // not active: no seam at all
    };
    for (const auto& c : cases)
    {
        Fixture f (c.lo, c.hi);
        f.zone.active = c.active;
        f.move (c.x);
        EXPECT_EQ (f.zone.hovered, c.seam) << c.lo << " " << c.hi << " " << c.x;
        EXPECT_EQ (f.zone.mouseX, c.x);
        EXPECT_EQ (f.zone.getMouseCursor(),
                   juce::MouseCursor (c.seam < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::LeftRightResizeCursor));

        // A press takes the same seam.
        f.down (c.x);
        EXPECT_EQ (f.zone.dragged, c.seam);
        EXPECT_EQ (f.calls.size(), c.seam < 0 ? 0u : 1u);
    }
}

TEST (RangeZone, ASeamDragIsOneGestureHeldByTheGapAndTheAxisEnds)
{
    Fixture f;
    f.move (293.132f);
    f.down (293.132f);                                // low seam
    f.drag (225.264f);                                // to 0.3
    f.drag (632.472f);                                // toward 0.9: stops 0.12 below the high target
    EXPECT_NEAR (f.zone.loTarget, 0.48f, 1e-6);
    EXPECT_NEAR (f.zone.loPos, 0.48f, 1e-6);          // follows the mouse, not eased
    f.zone.mouseExit (mouseAt (f.zone, 800.0f, 100.0f));
    EXPECT_EQ (f.zone.hovered, 0);                    // leaving the case does not drop the drag
    EXPECT_EQ (f.zone.dragged, 0);
    f.drag (-50.0f);                                  // past the case's left edge
    f.up (-50.0f);
    f.up (-50.0f);                                    // a second release ends nothing
    expectCalls (f.calls, { { 's', 0, 0 }, { 'd', 0, 0.3f }, { 'd', 0, 0.48f }, { 'd', 0, 0.0f }, { 'e', 0, 0 } });
    EXPECT_EQ (f.zone.dragged, -1);
    EXPECT_EQ (f.zone.hiTarget, 0.6f);
    EXPECT_EQ (f.zone.hiPos, 0.6f);

    f.calls.clear();
    f.zone.mouseExit (mouseAt (f.zone, 800.0f, 100.0f));
    EXPECT_EQ (f.zone.hovered, -1);
    f.place (0.4f, 0.6f);
    f.down (428.868f);                                // high seam
    f.drag (361.0f);                                  // toward 0.5: stops 0.12 above the low target
    f.drag (800.0f);                                  // past the right edge
    f.up (800.0f);
    expectCalls (f.calls, { { 's', 1, 0 }, { 'd', 1, 0.52f }, { 'd', 1, 1.0f }, { 'e', 1, 0 } });
    EXPECT_EQ (f.zone.hiPos, 1.0f);
    EXPECT_EQ (f.zone.loTarget, 0.4f);

    // A press away from the seams starts nothing, and its drag moves nothing.
    f.calls.clear();
    f.down (361.0f);
    f.drag (100.0f);
    f.up (100.0f);
    EXPECT_TRUE (f.calls.empty());
    EXPECT_EQ (f.zone.hiTarget, 1.0f);
}

TEST (RangeZone, DragEndsOnEndGesturesOnlyOnce)
{
    Fixture f;
    f.zone.endGestures();                             // nothing open
    EXPECT_TRUE (f.calls.empty());

    f.down (428.868f);
    f.drag (500.0f);
    f.zone.endGestures();                             // the editor closes mid-drag
    EXPECT_EQ (f.zone.dragged, -1);
    f.zone.endGestures();
    f.up (500.0f);
    f.drag (600.0f);
    ASSERT_EQ (f.calls.size(), 3u);
    EXPECT_EQ (f.calls[2].kind, 'e');
    EXPECT_EQ (f.calls[2].seam, 1);
}

// Step = sign(dy) clamp(4 |dy|, 0.3, 3) / 60: 0.005 at the least, 0.05 at the most.
TEST (RangeZone, WheelStepsAreCompleteGesturesKeepingTheGap)
{
    struct Case
    {
        const char* what;
        float lo, hi, x, dy;
        std::vector<Call> calls;
    };
    const Case cases[] {
        { "low pane, tiny up", 0.3f, 0.8f, 89.528f, 0.01f, gesture (0, 0.305f) },
        { "low pane, tiny down", 0.3f, 0.8f, 89.528f, -0.01f, gesture (0, 0.295f) },
        { "low pane, large up", 0.3f, 0.8f, 89.528f, 5.0f, gesture (0, 0.35f) },
        { "low pane, up to the gap", 0.5f, 0.6f, 89.528f, 5.0f, gesture (0, 0.48f) },
        { "low pane, down to 0", 0.02f, 0.8f, 5.0f, -5.0f, gesture (0, 0.0f) },
        { "high pane, 1/60", 0.3f, 0.8f, 632.472f, 0.25f, gesture (1, 0.8f - 1.0f / 60.0f) },
        { "high pane, up to the gap", 0.7f, 0.8f, 700.0f, 5.0f, gesture (1, 0.82f) },
        { "high pane, down to 1", 0.3f, 0.98f, 710.0f, -5.0f, gesture (1, 1.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Fixture f (c.lo, c.hi);
        f.wheel (c.x, c.dy);
        expectCalls (f.calls, c.calls);
        const Call& moved = c.calls[1];
        EXPECT_NEAR (moved.seam == 0 ? f.zone.loTarget : f.zone.hiTarget, moved.pos, 1e-5);
        EXPECT_EQ (moved.seam == 0 ? f.zone.hiTarget : f.zone.loTarget, moved.seam == 0 ? c.hi : c.lo);
        EXPECT_EQ (moved.seam == 0 ? f.zone.loPos : f.zone.hiPos, moved.seam == 0 ? c.lo : c.hi);   // eased later
    }
}

TEST (RangeZone, WheelOverTheRangeMovesBothSeamsOrNothing)
{
    struct Case
    {
        float lo, hi, dy;
        std::vector<Call> calls;
    };
    auto two = [] (float lo, float hi)
    {
        auto a = gesture (0, lo), b = gesture (1, hi);
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] {
        { 0.3f, 0.8f, 0.5f, two (0.3f - 2.0f / 60.0f, 0.8f + 2.0f / 60.0f) },    // up widens
        { 0.3f, 0.8f, -5.0f, two (0.35f, 0.75f) },                             // down narrows
        { 0.01f, 0.99f, 5.0f, two (0.0f, 1.0f) },                              // held to the axis
        { 0.5f, 0.62f, -0.01f, {} },                                           // would leave 0.11 < 0.12
    };
    for (const auto& c : cases)
    {
        Fixture f (c.lo, c.hi);
        f.wheel (361.0f, c.dy);                       // 0.5: over the range
        expectCalls (f.calls, c.calls);
        EXPECT_GT (f.zone.lastWheel, 0.0);            // stamped even when nothing changed
        EXPECT_EQ (f.zone.hint ({ 361.0f, 100.0f }).substring (0, 7), "range: ");
    }

    Fixture still;
    still.wheel (361.0f, 0.0f);                       // no vertical movement: no step at all
    still.wheel (361.0f, std::nanf (""));
    EXPECT_TRUE (still.calls.empty());
    EXPECT_EQ (still.zone.lastWheel, -1e9);
}

// A host may leave the seams closer than the gap near an axis end (high at
// 20 Hz, low at 20 kHz): a seam moved against the other still stays on the axis.
TEST (RangeZone, SeamsStayOnTheAxisWhenTheOtherSitsAtItsEnd)
{
    Fixture f (0.0f, 0.05f);
    f.down (21.66f);                                  // the low seam at 0
    f.drag (361.0f);                                  // wants 0.05 - 0.12 = -0.07
    f.up (361.0f);
    f.wheel (5.0f, 5.0f);                             // over the low pane (xn < 0): wants -0.07 too
    expectCalls (f.calls, { { 's', 0, 0 }, { 'd', 0, 0.0f }, { 'e', 0, 0 }, { 's', 0, 0 }, { 'd', 0, 0.0f }, { 'e', 0, 0 } });

    Fixture g (0.97f, 1.0f);
    g.down (700.34f);                                 // the high seam at 1
    g.drag (361.0f);                                  // wants 0.97 + 0.12 = 1.09
    g.up (361.0f);
    g.wheel (715.0f, 5.0f);                           // over the high pane: wants 1.09 too
    expectCalls (g.calls, { { 's', 1, 0 }, { 'd', 1, 1.0f }, { 'e', 1, 0 }, { 's', 1, 0 }, { 'd', 1, 1.0f }, { 'e', 1, 0 } });
    EXPECT_EQ (g.zone.hiPos, 1.0f);
}

TEST (RangeZone, ResetAndWheelNeverNestInsideADrag)
{
    Fixture f;
    f.doubleClick (361.0f);
    expectCalls (f.calls, { { 'r', -1, 0 } });

    f.calls.clear();
    f.down (293.132f);
    f.wheel (361.0f, 5.0f);
    f.wheel (89.528f, 5.0f);
    f.doubleClick (293.132f);
    f.down (428.868f);                                // a second press cannot open another seam
    EXPECT_EQ (f.zone.lastWheel, -1e9);
    EXPECT_EQ (f.zone.loTarget, 0.4f);
    EXPECT_EQ (f.zone.hiTarget, 0.6f);
    f.up (293.132f);
    expectCalls (f.calls, { { 's', 0, 0 }, { 'e', 0, 0 } });
}

TEST (RangeZone, InactiveTakesOnlyTheHint)
{
    Fixture f;
    f.zone.active = false;
    f.move (293.132f);
    f.down (293.132f);
    f.drag (200.0f);
    f.up (200.0f);
    f.wheel (361.0f, 5.0f);
    f.doubleClick (361.0f);
    EXPECT_TRUE (f.calls.empty());
    EXPECT_EQ (f.zone.hovered, -1);
    EXPECT_EQ (f.zone.dragged, -1);
    EXPECT_EQ (f.zone.loTarget, 0.4f);
    EXPECT_EQ (f.zone.lastWheel, -1e9);

    // It still receives the mouse, so that its hint can ask for the key.
    bool self = false, children = false;
    f.zone.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_EQ (f.zone.hint ({ 293.132f, 100.0f }), switchOn);
    EXPECT_EQ (f.zone.hint ({ 361.0f, 10.0f }), switchOn);
}

// Seams at 0.5 and 2/3: 20 * 1000^0.5 = 632.456 Hz, 20 * 1000^(2/3) = 2000 Hz.
TEST (RangeZone, HintTexts)
{
    const juce::String range = "range: 632 hz to 2.0 khz";
    const juce::String scroll = "scroll to grow or shrink ";
    const juce::String tail = "; keep air and sub out of the range; double-click resets";
    struct Case
    {
        bool active;
        int hovered, dragged;
        double wheelAgo;                              // seconds since the last wheel step
        float x;
        juce::String text;
    };
    const Case cases[] {
        { false, -1, -1, 1e9, 361.0f, switchOn },
        { false, 0, -1, 0.0, 361.0f, switchOn },
        { true, -1, -1, 1e9, 157.396f, scroll + "the low pane" + tail },       // 0.2
        { true, -1, -1, 1e9, 428.868f, scroll + "the tuned range" + tail },    // 0.6
        { true, -1, -1, 1e9, 632.472f, scroll + "the high pane" + tail },      // 0.9
        { true, 0, -1, 1e9, 361.0f, range + ": drag the seam to set where tuning starts or stops" },
        { true, 1, 1, 1e9, 361.0f, range },
        { true, -1, -1, 0.0, 157.396f, range },
        { true, 0, -1, 0.5, 361.0f, range },
        { true, -1, -1, 1.5, 157.396f, scroll + "the low pane" + tail },
    };
    for (const auto& c : cases)
    {
        Fixture f (0.5f, 2.0f / 3.0f);
        f.zone.active = c.active;
        f.zone.hovered = c.hovered;
        f.zone.dragged = c.dragged;
        if (c.wheelAgo < 1e8)
            f.zone.lastWheel = nowSeconds() - c.wheelAgo;
        EXPECT_EQ (f.zone.hint ({ c.x, 100.0f }), c.text) << c.x;
    }

    // The frequencies are the targets in force; the area is judged on the
    // seams as displayed.
    Fixture f (0.0f, 1.0f);
    EXPECT_EQ (f.zone.hint ({ 361.0f, 100.0f }), scroll + "the tuned range" + tail);
    f.zone.hovered = 1;
    EXPECT_EQ (f.zone.hint ({ 361.0f, 100.0f }), "range: 20 hz to 20 khz: drag the seam to set where tuning starts or stops");
    f.zone.loPos = 0.55f;                             // still easing toward 0.5
    f.zone.loTarget = 0.5f;
    EXPECT_EQ (f.zone.hint ({ 361.0f, 100.0f }), "range: 632 hz to 20 khz: drag the seam to set where tuning starts or stops");
    f.zone.hovered = -1;
    EXPECT_EQ (f.zone.hint ({ 361.0f, 100.0f }), scroll + "the low pane" + tail);
}

// The shown seams ease toward the range in force with tau 0.07 s: one step of
// 0.07 s covers 1 - e^-1 = 0.632 of the way. A dragged seam holds both still.
TEST (RangeZone, ShownSeamsEaseTowardTheRangeUnlessOneIsDragged)
{
    RangeZone zone;
    // 30 Hz and 8 kHz sit at log(1.5) / log(1000) = 0.0587 and log(400) / log(1000) = 0.8674.
    zone.showRange (30.0f, 8000.0f, true);
    EXPECT_NEAR (zone.loPos, 0.058697f, 1e-5);
    EXPECT_NEAR (zone.hiPos, 0.867353f, 1e-5);

    // 632 Hz is position 0.5.
    zone.showRange (632.456f, 8000.0f, false);
    EXPECT_NEAR (zone.loPos, 0.058697f, 1e-6) << "without snap the shown seam stays";
    zone.tick (0.07f);
    EXPECT_NEAR (zone.loPos, 0.058697f + (0.5f - 0.058697f) * 0.632121f, 1e-5);
    EXPECT_NEAR (zone.hiPos, 0.867353f, 1e-6);

    zone.dragged = 1;
    const float held = zone.loPos;
    zone.tick (0.07f);
    EXPECT_EQ (zone.loPos, held);
    EXPECT_EQ (zone.activeSeam(), 1);
    zone.dragged = -1;
    zone.hovered = 0;
    EXPECT_EQ (zone.activeSeam(), 0);
}

// While a seam is dragged both shown seams stay put, however the host moves
// the range in the meantime: the dragged one under the finger, the other
// where it was. After the release they ease to the range in force.
TEST (RangeZone, ADraggedSeamStaysUnderTheFingerWhileTheHostMovesTheRange)
{
    struct Case { int seam; float grabX, dropX, dropPos; };
    const Case cases[] {
        { 0, 293.132f, 225.264f, 0.3f },   // the low seam from 0.4 to 0.3
        { 1, 428.868f, 632.472f, 0.9f },   // the high seam from 0.6 to 0.9
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.down (c.grabX);
        f.drag (c.dropX);
        ASSERT_EQ (f.zone.dragged, c.seam);

        // 20 Hz and 20 kHz: positions 0 and 1.
        f.zone.showRange (20.0f, 20000.0f, false);
        for (int i = 0; i < 10; ++i)
            f.zone.tick (0.07f);
        EXPECT_NEAR (c.seam == 0 ? f.zone.loPos : f.zone.hiPos, c.dropPos, 1e-5) << c.seam;
        EXPECT_NEAR (c.seam == 0 ? f.zone.hiPos : f.zone.loPos, c.seam == 0 ? 0.6f : 0.4f, 1e-6) << c.seam;

        // One tick of tau after the release: 0.632 of the way to the host's end.
        f.up (c.dropX);
        f.zone.tick (0.07f);
        const float from = c.seam == 0 ? c.dropPos : 0.4f, to = 0.0f;
        EXPECT_NEAR (f.zone.loPos, from + (to - from) * 0.632121f, 1e-5) << c.seam;
    }
}
