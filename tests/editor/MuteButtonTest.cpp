#include <gtest/gtest.h>

#include "TestMouse.h"
#include "WidgetProbe.h"
#include "ui/MuteButton.h"
#include "ui/Palette.h"

#include <cmath>

using namespace lumeth::ui;

namespace
{
    // A 21.28 square placed at a fractional spot rounds outward to 22 x 22:
    // d = 22, unit m = 1.1, centre (11, 11), speaker's left edge L = 4.95.
    struct Fixture
    {
        UiState ui;
        MuteButton button { 0, &ui };
        int clicks = 0;

        Fixture()
        {
            button.setBounds (100, 40, 22, 22);
            button.onClick = [this] { ++clicks; };
        }

        juce::Image painted()
        {
            juce::Image img (juce::Image::ARGB, 22, 22, true);
            juce::Graphics g (img);
            button.paint (g);
            return img;
        }
    };

    bool reddish (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 110; }
}

TEST (MuteButton, HintByPaneAndMuteWhereverTheMouseIs)
{
    struct Case { int pane; bool muted; const char* text; };
    const Case cases[] {
        { 0, false, "mute the low pane: silence everything below the range, e.g. to drop the bass" },
        { 1, false, "mute the high pane: silence everything above the range, to hear only what is tuned" },
        { 0, true, "low pane muted: everything below the range is silent; click to bring it back" },
        { 1, true, "high pane muted: everything above the range is silent; click to bring it back" },
    };
    UiState ui;
    for (const auto& c : cases)
    {
        MuteButton b (c.pane, &ui);
        b.setBounds (0, 0, 22, 22);
        b.muted = c.muted;
        EXPECT_EQ (b.hint ({ 3.0f, 4.0f }), juce::String (c.text));
        EXPECT_EQ (b.hint ({ -50.0f, 90.0f }), juce::String (c.text));
    }
}

TEST (MuteButton, AClickIsAReleaseInsideTheBounds)
{
    Fixture f;
    EXPECT_EQ (f.button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    struct Case { float x, y; bool clicks; };
    const Case cases[] {
        { 0.0f, 0.0f, true }, { 21.0f, 21.0f, true }, { 11.0f, 11.0f, true },
        { 22.0f, 5.0f, false }, { 5.0f, 22.0f, false }, { -1.0f, 5.0f, false }, { 5.0f, -1.0f, false },
    };
    for (const auto& c : cases)
    {
        f.clicks = 0;
        f.button.mouseUp (mouseAt (f.button, c.x, c.y));
        EXPECT_EQ (f.clicks, c.clicks ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST (MuteButton, TickFadesAndTakesClicksOnlyWhenMostlyVisible)
{
    Fixture f;
    struct Case { float visibility; bool clicks; };
    const Case cases[] { { 0.0f, false }, { 0.4f, false }, { 0.5f, false }, { 0.6f, true }, { 1.0f, true }, { 0.0f, false } };
    for (const auto& c : cases)
    {
        f.button.visibility = c.visibility;
        f.button.tick (0.016f);
        EXPECT_NEAR (f.button.getAlpha(), c.visibility, 0.6f / 255.0f);
        bool self = false, children = false;
        f.button.getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, c.clicks) << c.visibility;

        // Even a release delivered to it (a press that began before it faded)
        // is no click while it does not take clicks.
        f.clicks = 0;
        f.button.mouseUp (mouseAt (f.button, 11.0f, 11.0f));
        EXPECT_EQ (f.clicks, c.clicks ? 1 : 0) << c.visibility;
    }
}

// A faded-out button is not painted, so the accent it last painted stays
// old: that alone asks for no repaint, which would redraw the window each tick.
TEST (MuteButton, RepaintsForANewAccentOnlyWhileItShows)
{
    Fixture f;
    auto& repaints = widgetprobe::RepaintCounter::on (f.button);
    f.button.visibility = 0.0f;
    f.button.tick (0.016f);
    repaints.count = 0;
    f.ui.accent = juce::Colour (0xff3366ccu);
    for (int i = 0; i < 5; ++i)
        f.button.tick (0.016f);
    EXPECT_EQ (repaints.count, 0) << "hidden";

    f.button.visibility = 1.0f;
    f.button.tick (0.016f);
    EXPECT_GT (repaints.count, 0) << "shown again, in the new accent";
    (void) f.painted();
    repaints.count = 0;
    f.button.tick (0.016f);
    EXPECT_EQ (repaints.count, 0) << "painted in the accent: nothing to do";
}

TEST (MuteButton, GlowsEaseWithTheirOwnTimeConstants)
{
    Fixture f;
    f.button.muted = true;
    f.button.hoverGlow = 1.0f;                 // the mouse is not over it: eases back to 0
    f.button.tick (0.08f);                     // one mute time constant: 1 - 1/e
    EXPECT_NEAR (f.button.muteGlow, 0.632121f, 1e-5);
    EXPECT_NEAR (f.button.hoverGlow, std::exp (-0.08f / 0.06f), 1e-5);   // 0.263597

    f.button.muted = false;
    f.button.muteGlow = 1.0f;
    f.button.hoverGlow = 0.0f;
    f.button.tick (0.06f);
    EXPECT_NEAR (f.button.muteGlow, 0.472367f, 1e-5);                    // e^(-0.06/0.08)
    EXPECT_EQ (f.button.hoverGlow, 0.0f);
}

// The pane's dim in the picture eases with tau 0.08 s: a step of dt moves it
// 1 - e^(-dt / 0.08) of the way, never all of it at once.
TEST (MuteButton, ThePanesDimEasesOverItsTimeConstant)
{
    struct Case { bool muted; float from, dt, expected; };
    const Case cases[] {
        { true, 0.0f, 0.08f, 0.632121f },   // 1 - e^-1
        { true, 0.0f, 0.016f, 0.181269f },  // one editor tick: 1 - e^-0.2
        { false, 1.0f, 0.06f, 0.472367f },  // e^-0.75
        { true, 0.5f, 0.16f, 0.932332f },   // 1 - 0.5 e^-2
    };
    for (const auto& c : cases)
    {
        Fixture f;
        f.button.muted = c.muted;
        f.button.amount = c.from;
        f.button.easeAmount (c.dt);
        EXPECT_NEAR (f.button.amount, c.expected, 1e-5) << c.muted << " from " << c.from << " over " << c.dt;
    }
}

// Points of the 22 x 22 button: (11, 19) shows only the disc; (6, 10) lies in
// the speaker's box; (16, 14) on the outer sound wave near its lower end; (15, 10) at
// the centre of the cross, on the inner wave while unmuted.
TEST (MuteButton, PaintsDiscSpeakerWavesAndCross)
{
    Fixture f;
    f.ui.accent = juce::Colour (0xFFFF4040);

    const juce::Image rest = f.painted();
    EXPECT_EQ (f.button.paintedAccent, juce::Colour (0xFFFF4040));
    EXPECT_EQ (rest.getPixelAt (11, 19), juce::Colour (0x47000000));       // black, 0.28 * 255 = 71.4
    EXPECT_EQ (rest.getPixelAt (6, 10), inkMid);
    EXPECT_GT (rest.getPixelAt (16, 14).getGreen(), 90);                    // a wave in inkMid
    EXPECT_FALSE (reddish (rest.getPixelAt (15, 10)));                      // no cross
    EXPECT_FALSE (reddish (rest.getPixelAt (11, 0)));                       // a white ring

    f.button.hoverGlow = 1.0f;
    const juce::Image hover = f.painted();
    EXPECT_EQ (hover.getPixelAt (11, 19), juce::Colour (0x66000000));      // 0.4 * 255 = 102
    EXPECT_EQ (hover.getPixelAt (6, 10), ink);

    f.button.muteGlow = 1.0f;
    const juce::Image muted = f.painted();
    EXPECT_EQ (muted.getPixelAt (11, 19), juce::Colour (0x80000000));      // 0.5 * 255 = 127.5, to even
    EXPECT_EQ (muted.getPixelAt (6, 10), juce::Colour (0xFFFF4040));       // icon in the accent
    EXPECT_TRUE (reddish (muted.getPixelAt (15, 10)));                      // the cross
    EXPECT_TRUE (reddish (muted.getPixelAt (11, 0)));                       // ring toward the accent
    EXPECT_EQ (muted.getPixelAt (16, 14), juce::Colour (0x80000000));      // no waves: the disc alone

    // The waves fade out as the cross grows: all but gone at 0.998.
    f.button.muteGlow = 0.998f;
    const juce::Image fading = f.painted();
    EXPECT_NEAR (fading.getPixelAt (16, 14).getAlpha(), 128, 1);             // 0.4998 * 255 = 127.4
    EXPECT_TRUE (reddish (fading.getPixelAt (15, 10)));
}
