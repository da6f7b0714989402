#include <gtest/gtest.h>

#include "TestMouse.h"
#include "ui/EdgeGrip.h"

#include <vector>

using namespace lumeth::ui;
using lumeth::test::mouseEventAtScreen;

namespace
{
    // A stand-in editor: a window whose 760 by 512 stage is scaled to its
    // width, with the three grips where the editor lays them out, and whose
    // size follows every drag the way the editor's callback makes it.
    struct Window : juce::Component
    {
        juce::Component stage;
        EdgeGrip grips[3] { { *this, EdgeGrip::right }, { *this, EdgeGrip::bottom }, { *this, EdgeGrip::corner } };
        std::vector<float> widths;
        int ends = 0;
        bool follow = true;

        explicit Window (float scale)
        {
            addAndMakeVisible (stage);
            stage.setBounds (0, 0, 760, 512);
            grips[EdgeGrip::right].setBounds (754, 0, 6, 493);
            grips[EdgeGrip::bottom].setBounds (0, 506, 741, 6);
            grips[EdgeGrip::corner].setBounds (741, 493, 19, 19);
            for (auto& g : grips)
            {
                stage.addAndMakeVisible (g);
                g.onDrag = [this] (float w) { widths.push_back (w); if (follow) setScale (w / 760.0f); };
                g.onDragEnd = [this] { ++ends; };
            }
            setScale (scale);
        }

        void setScale (float s)
        {
            setSize (juce::roundToInt (760.0f * s), juce::roundToInt (512.0f * s));
            stage.setTransform (juce::AffineTransform::scale (s));
        }

        // A press on the grip's centre, a drag by each offset in turn (all from
        // the press, in window pixels), and the release.
        void drag (int kind, std::vector<juce::Point<float>> offsets)
        {
            auto& g = grips[kind];
            const auto start = g.localPointToGlobal (g.getLocalBounds().toFloat().getCentre());
            g.mouseDown (mouseEventAtScreen (g, start));
            for (auto d : offsets)
                g.mouseDrag (mouseEventAtScreen (g, start + d));
            g.mouseUp (mouseEventAtScreen (g, start + offsets.back(), false));
        }
    };
}

TEST (EdgeGrip, DragWidths)
{
    struct Case { int kind; float scale; juce::Point<float> offset; float width; };
    const Case cases[] {
        { EdgeGrip::bottom, 1.0f, { 37.0f, 100.0f }, 908.4375f },     // (512 + 100) x 760 / 512
        { EdgeGrip::bottom, 1.0f, { 0.0f, -100.0f }, 611.5625f },     // 412 x 1.484375
        { EdgeGrip::right, 1.0f, { 100.0f, 300.0f }, 860.0f },
        { EdgeGrip::right, 1.0f, { -150.0f, 0.0f }, 610.0f },
        { EdgeGrip::corner, 1.0f, { 100.0f, 100.0f }, 908.4375f },    // the vertical width is larger
        { EdgeGrip::corner, 1.0f, { 200.0f, 100.0f }, 960.0f },       // the horizontal one is
        { EdgeGrip::corner, 2.0f, { -100.0f, -50.0f }, 1445.78125f }, // from 1520 x 1024: 974 x 1.484375 against 1420
        { EdgeGrip::bottom, 2.0f, { 0.0f, 100.0f }, 1668.4375f },     // 1124 x 1.484375: screen pixels, not stage units
    };
    for (const auto& c : cases)
    {
        Window w (c.scale);
        w.drag (c.kind, { c.offset });
        ASSERT_EQ (w.widths.size(), 1u);
        EXPECT_EQ (w.widths[0], c.width) << c.kind << " " << c.offset.toString();
        EXPECT_EQ (w.ends, 1);
    }
}

TEST (EdgeGrip, EveryStepCountsFromThePressWhileTheWindowFollows)
{
    Window w (1.0f);
    w.drag (EdgeGrip::bottom, { { 0.0f, 50.0f }, { 0.0f, 100.0f }, { 0.0f, 20.0f } });
    // 562, 612 and 532 rows high, each times 760 / 512, though the window
    // (and the grip with it) had already grown after the first step.
    EXPECT_EQ (w.widths, (std::vector<float> { 834.21875f, 908.4375f, 789.6875f }));
    EXPECT_EQ (w.grips[EdgeGrip::bottom].startWidth, 760);
    EXPECT_EQ (w.grips[EdgeGrip::bottom].startHeight, 512);
}

TEST (EdgeGrip, EachPressStartsFromTheWindowAsItIsThen)
{
    Window w (1.0f);
    w.drag (EdgeGrip::corner, { { 0.0f, 100.0f } });      // to 908.4375: the window becomes 908 by 612
    w.drag (EdgeGrip::corner, { { 52.0f, 0.0f } });       // 908 + 52 against 612 x 908 / 612
    EXPECT_EQ (w.widths, (std::vector<float> { 908.4375f, 960.0f }));
    EXPECT_EQ (w.grips[EdgeGrip::corner].startHeight, 612);
}

TEST (EdgeGrip, NoDragBeforeAPress)
{
    Window w (1.0f);
    auto& g = w.grips[EdgeGrip::corner];
    g.mouseDrag (mouseEventAtScreen (g, { 800.0f, 600.0f }));
    EXPECT_TRUE (w.widths.empty());
}

TEST (EdgeGrip, HintAndCursors)
{
    Window w (1.0f);
    const juce::MouseCursor::StandardCursorType cursors[3] { juce::MouseCursor::LeftRightResizeCursor,
                                                              juce::MouseCursor::UpDownResizeCursor,
                                                              juce::MouseCursor::BottomRightCornerResizeCursor };
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (w.grips[k].kind, k);
        EXPECT_TRUE (w.grips[k].getMouseCursor() == juce::MouseCursor (cursors[k])) << k;
        juce::Component& c = w.grips[k];
        auto* hinted = dynamic_cast<Hinted*> (&c);
        ASSERT_NE (hinted, nullptr);
        EXPECT_EQ (hinted->hint ({ 1.0f, 1.0f }), juce::String ("drag to resize the window (it keeps its shape)"));
    }
}

namespace
{
    // Painted four times larger: the dots are 7.9 pixels across, centred at
    // (w - 5.7 - 3.8 j, h - 5.7 - 3.8 (r - j)) x 4.
    juce::Image paintAtFour (EdgeGrip& g)
    {
        return g.createComponentSnapshot (g.getLocalBounds(), true, 4.0f);
    }

    int dotsLit (const juce::Image& img, int alpha)
    {
        int n = 0;
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j <= r; ++j)
            {
                const int x = juce::roundToInt (4.0f * (19.0f - 5.7f - 3.8f * (float) j));
                const int y = juce::roundToInt (4.0f * (19.0f - 5.7f - 3.8f * (float) (r - j)));
                n += img.getPixelAt (x, y).getAlpha() == alpha ? 1 : 0;
            }
        return n;
    }

    bool isClear (const juce::Image& img)
    {
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
}

TEST (EdgeGrip, OnlyTheCornerDraws)
{
    Window w (1.0f);
    w.follow = false;
    auto& corner = w.grips[EdgeGrip::corner];

    EXPECT_TRUE (isClear (paintAtFour (w.grips[EdgeGrip::right])));
    EXPECT_TRUE (isClear (paintAtFour (w.grips[EdgeGrip::bottom])));

    auto resting = paintAtFour (corner);
    EXPECT_EQ (dotsLit (resting, 128), 6);                            // inkMid at 0.5
    EXPECT_EQ (resting.getPixelAt (4 * 7, 4 * 7).getAlpha(), 0);      // off the triangle
    EXPECT_EQ (resting.getPixelAt (4 * 13 + 2, 4 * 7).getAlpha(), 0); // (13.3, 9.5) would be a seventh dot

}
