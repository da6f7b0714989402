#include <gtest/gtest.h>

#include "WidgetProbe.h"
#include "ui/KeyGeometry.h"
#include "ui/Keys.h"
#include "ui/UiFont.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace lumeth::ui;
using widgetprobe::mouseAt;

namespace
{
    // The keyboard's design rectangle (546.44, 396.72, 193.8, 53.2) rounded outward.
    struct KeysWidget : ::testing::Test
    {
        Keys keys;
        std::vector<int> notes;

        KeysWidget()
        {
            keys.setBounds (546, 396, 195, 54);
            keys.onNote = [this] (int n) { notes.push_back (n); };
        }

        void click (juce::Point<float> down, juce::Point<float> up)
        {
            keys.mouseDown (mouseAt (keys, down));
            keys.mouseUp (mouseAt (keys, up));
        }
    };
}

TEST (KeyGeometry, RestRectanglesOfA195By54Keyboard)
{
    // Pitch (195 + 2.66) / 7 = 28.237143; white keys 25.577143 wide, black keys
    // 17.48 wide and 30.24 tall, starting 10.07 before their white slot.
    struct Case { int pc; bool black; float x, w, h; };
    const Case cases[] {
        { 0, false, 0.0f, 25.577143f, 54.0f },       { 1, true, 18.167143f, 17.48f, 30.24f },
        { 2, false, 28.237143f, 25.577143f, 54.0f }, { 3, true, 46.404286f, 17.48f, 30.24f },
        { 4, false, 56.474286f, 25.577143f, 54.0f }, { 5, false, 84.711429f, 25.577143f, 54.0f },
        { 6, true, 102.878571f, 17.48f, 30.24f },    { 7, false, 112.948571f, 25.577143f, 54.0f },
        { 8, true, 131.115714f, 17.48f, 30.24f },    { 9, false, 141.185714f, 25.577143f, 54.0f },
        { 10, true, 159.352857f, 17.48f, 30.24f },   { 11, false, 169.422857f, 25.577143f, 54.0f },
    };
    for (const auto& c : cases)
    {
        const auto r = keyRect (c.pc, 195.0f, 54.0f);
        EXPECT_EQ (isBlackKey (c.pc), c.black) << c.pc;
        EXPECT_NEAR (r.getX(), c.x, 1e-3) << c.pc;
        EXPECT_EQ (r.getY(), 0.0f) << c.pc;
        EXPECT_NEAR (r.getWidth(), c.w, 1e-3) << c.pc;
        EXPECT_NEAR (r.getHeight(), c.h, 1e-3) << c.pc;
    }

    // The last white key ends at the keyboard's right edge.
    EXPECT_NEAR (keyRect (11, 195.0f, 54.0f).getRight(), 195.0f, 1e-3);
    EXPECT_TRUE (keyRect (-1, 195.0f, 54.0f).isEmpty());
    EXPECT_TRUE (keyRect (12, 195.0f, 54.0f).isEmpty());
    EXPECT_FALSE (isBlackKey (-1));
    EXPECT_FALSE (isBlackKey (13));
}

TEST_F (KeysWidget, HitTestPutsBlackKeysOnTopAndHalfOpenEdges)
{
    struct Case { float x, y; int key; };
    const Case cases[] {
        { 10.0f, 50.0f, 0 },     // c below c#
        { 10.0f, 0.0f, 0 },      // top edge belongs to the key
        { 10.0f, 54.0f, -1 },    // bottom edge does not
        { 20.0f, 10.0f, 1 },     // c# over c
        { 30.0f, 10.0f, 1 },     // c# over d
        { 35.6f, 10.0f, 1 },     // c# right edge is 35.647
        { 35.7f, 10.0f, 2 },
        { 30.0f, 30.2f, 1 },     // c# is 30.24 tall
        { 30.0f, 30.3f, 2 },
        { 26.5f, 40.0f, -1 },    // gap between c and d below the black key
        { 83.0f, 10.0f, -1 },    // gap between e and f: no black key there
        { 84.8f, 10.0f, 5 },
        { 194.9f, 50.0f, 11 },
        { 195.0f, 50.0f, -1 },
        { -0.1f, 20.0f, -1 },
        { 165.0f, 5.0f, 10 },    // a# over a
        { 175.0f, 5.0f, 10 },    // a# over b
    };
    for (const auto& c : cases)
        EXPECT_EQ (keys.keyAt ({ c.x, c.y }), c.key) << c.x << ", " << c.y;
}

TEST_F (KeysWidget, HintTable)
{
    keys.mask = 0x002;   // c# only
    struct Case { bool active, custom; float x, y; const char* text; };
    const Case cases[] {
        { true, true, 27.0f, 10.0f, "take c# out of your scale" },
        { true, true, 40.0f, 40.0f, "put d into your scale" },
        { true, true, 10.0f, 40.0f, "put c into your scale" },
        { true, false, 40.0f, 40.0f, "make d the root: set it to your track's key so everything lands in tune" },
        { true, false, 27.0f, 10.0f, "make c# the root: set it to your track's key so everything lands in tune" },
        { true, false, 180.0f, 40.0f, "make b the root: set it to your track's key so everything lands in tune" },
        { true, true, 26.5f, 40.0f, "" },   // between keys
        { false, true, 27.0f, 10.0f, "" },  // key mode off
        { false, false, 40.0f, 40.0f, "" },
    };
    for (const auto& c : cases)
    {
        keys.active = c.active;
        keys.customEdit = c.custom;
        EXPECT_EQ (keys.hint ({ c.x, c.y }), juce::String (c.text)) << c.x << ", " << c.y;
    }

    keys.active = true;
    keys.customEdit = true;
    keys.mask = 0xFFF;
    EXPECT_EQ (keys.hint ({ 180.0f, 40.0f }), "take b out of your scale");
}

TEST_F (KeysWidget, AClickSendsItsKeyOnlyWhenPressAndReleaseMeetOnOneKey)
{
    click ({ 27.0f, 10.0f }, { 30.0f, 20.0f });     // c# to c#
    click ({ 40.0f, 40.0f }, { 27.0f, 10.0f });     // d to c#: nothing
    click ({ 26.5f, 40.0f }, { 26.5f, 40.0f });     // in the gap: nothing
    keys.customEdit = true;
    click ({ 180.0f, 40.0f }, { 181.0f, 41.0f });   // custom edit clicks the same way
    EXPECT_EQ (notes, (std::vector<int> { 1, 11 }));
    EXPECT_EQ (keys.pressed, -1);

    // Inactive: no press is taken and nothing is sent.
    keys.active = false;
    keys.mouseDown (mouseAt (keys, { 40.0f, 40.0f }));
    EXPECT_EQ (keys.pressed, -1);
    keys.mouseUp (mouseAt (keys, { 40.0f, 40.0f }));

    // Key mode turned off between press and release.
    keys.active = true;
    keys.mouseDown (mouseAt (keys, { 40.0f, 40.0f }));
    EXPECT_EQ (keys.pressed, 2);
    keys.active = false;
    keys.mouseUp (mouseAt (keys, { 40.0f, 40.0f }));
    EXPECT_EQ (keys.pressed, -1);
    EXPECT_EQ (notes.size(), 2u);
}

TEST_F (KeysWidget, HoverFollowsTheMouseWhileActive)
{
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    const juce::MouseCursor normal (juce::MouseCursor::NormalCursor);

    keys.mouseMove (mouseAt (keys, { 20.0f, 10.0f }));
    EXPECT_EQ (keys.hovered, 1);
    EXPECT_TRUE (keys.getMouseCursor() == hand);

    keys.mouseMove (mouseAt (keys, { 26.5f, 40.0f }));
    EXPECT_EQ (keys.hovered, -1);
    EXPECT_TRUE (keys.getMouseCursor() == normal);

    keys.mouseMove (mouseAt (keys, { 10.0f, 40.0f }));
    keys.mouseExit (mouseAt (keys, { 10.0f, 40.0f }));
    EXPECT_EQ (keys.hovered, -1);

    keys.active = false;
    keys.mouseMove (mouseAt (keys, { 10.0f, 40.0f }));
    EXPECT_EQ (keys.hovered, -1);
    EXPECT_TRUE (keys.getMouseCursor() == normal);
}

TEST_F (KeysWidget, PaintsOnlyTheNamesWithALabelAlphaAtTheFootOfTheirKey)
{
    EXPECT_TRUE (widgetprobe::inkIn (widgetprobe::render (keys, 2.0f), 0).box.isEmpty());

    // The name's text box ends 6.08 above a white key's foot and 3.8 above a
    // black key's; "d" and "c#" have no descender, so their ink ends on the
    // baseline, one descent higher.
    const float whiteBaseline = 54.0f - 6.08f - uiFont (1, 13.68f).getDescent();
    const float blackBaseline = 30.24f - 3.8f - uiFont (1, 10.64f).getDescent();

    keys.labelAlpha[2] = 1.0f;       // d, a white key
    const auto image = widgetprobe::render (keys, 2.0f);
    const auto ink = widgetprobe::inkIn (image, 0);

    // Everything painted lies on d, centred on the key.
    ASSERT_FALSE (ink.box.isEmpty());
    EXPECT_GE (ink.box.getX(), 2 * 28.24f);
    EXPECT_LE (ink.box.getRight(), 2 * 53.82f);
    EXPECT_NEAR ((float) ink.box.getBottom(), 2 * whiteBaseline, 1.5f);
    EXPECT_GE (ink.box.getY(), 2 * 20.0f);
    EXPECT_NEAR (ink.box.toFloat().getCentreX(), 2 * 41.03f, 2.0f);
    EXPECT_EQ (ink.strongest.getARGB() | 0xFF000000u, 0xFFFFFFFFu);   // white
    EXPECT_GE (ink.strongest.getAlpha(), 250);

    // Half the label alpha, half the ink.
    keys.labelAlpha[2] = 0.5f;
    EXPECT_NEAR (widgetprobe::inkIn (widgetprobe::render (keys, 2.0f), 0).strongest.getAlpha(), 128, 3);

    // c# on its black key.
    keys.labelAlpha[2] = 0.0f;
    keys.labelAlpha[1] = 1.0f;
    const auto black = widgetprobe::inkIn (widgetprobe::render (keys, 2.0f), 0).box;
    ASSERT_FALSE (black.isEmpty());
    EXPECT_GE (black.getX(), 2 * 18.16f);
    EXPECT_LE (black.getRight(), 2 * 35.65f);
    EXPECT_NEAR ((float) black.getBottom(), 2 * blackBaseline, 1.5f);
    EXPECT_NEAR (black.toFloat().getCentreX(), 2 * 26.91f, 2.0f);
}

// Each tick eases every key's glow with tau 0.07 s (one 0.07 s step covers
// 1 - e^-1 = 0.632 of the way): the root toward 5, the key's other notes
// toward 2, the rest toward 0.06. Only the root's name shows, fading in while
// its appear value rises from 0.75 to 1 (smoothstep of 4 (appear - 0.75)).
TEST_F (KeysWidget, TickEasesTheGlowAndShowsTheRootsNameLate)
{
    keys.showKey (0x091, 4, false);     // C, E, G; root E
    struct Case { float appear; float label; };
    const Case cases[] { { 0.5f, 0.0f }, { 0.75f, 0.0f }, { 0.875f, 0.5f }, { 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        float appear[12];
        std::fill (std::begin (appear), std::end (appear), c.appear);
        keys.tick (0.0f, appear);
        EXPECT_NEAR (keys.labelAlpha[4], c.label, 1e-6) << c.appear;
        EXPECT_EQ (keys.labelAlpha[0], 0.0f) << "only the root is named";
    }

    float appear[12];
    std::fill (std::begin (appear), std::end (appear), 1.0f);
    keys.tick (0.07f, appear);
    EXPECT_NEAR (keys.keyGlow[4], 5.0f * 0.632121f, 1e-4);
    EXPECT_NEAR (keys.keyGlow[0], 2.0f * 0.632121f, 1e-4);
    EXPECT_NEAR (keys.keyGlow[1], 0.06f * 0.632121f, 1e-5);

    keys.showKey (0x091, 4, true);      // editing the custom scale: no root
    keys.tick (0.0f, appear);
    EXPECT_EQ (keys.labelAlpha[4], 0.0f);
}
