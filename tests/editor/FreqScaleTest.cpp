#include <gtest/gtest.h>

#include "ui/FreqScale.h"
#include "ui/Hinted.h"

#include <cmath>
#include <functional>

using namespace lumeth::ui;

namespace
{
    // The scale's integer bounds in the layout: 19, 336, 722, 33. Ticks sit at
    // x = 722 (0.03 + 0.94 logPos(f)) rounded: 20 Hz 21.66 -> 22, 100 Hz
    // 179.79 -> 180, 1 kHz 406.01 -> 406, 10 kHz 632.24 -> 632, 20 kHz 700.34 -> 700.
    constexpr int tickXs[28] { 22, 61, 90, 112, 130, 145, 158, 169, 180, 248, 288, 316, 338, 356,
                               371, 384, 396, 406, 474, 514, 542, 564, 582, 597, 610, 622, 632, 700 };

    const juce::Colour red (0xFFFF4040);

    struct Fixture
    {
        UiState ui;
        FreqScale scale { &ui };

        Fixture()
        {
            scale.setBounds (19, 336, 722, 33);
            ui.accent = red;
        }

        juce::Image painted()
        {
            juce::Image img (juce::Image::ARGB, 722, 33, true);
            juce::Graphics g (img);
            scale.paint (g);
            return img;
        }
    };

    // Pixels in columns x0..x1 and rows 16..30 (the label band, below every tick)
    // that are clearly drawn and pass the test.
    int labelPixels (const juce::Image& img, int x0, int x1, std::function<bool (juce::Colour)> test)
    {
        int n = 0;
        for (int y = 16; y <= 30; ++y)
            for (int x = x0; x <= x1; ++x)
                if (const auto c = img.getPixelAt (x, y); c.getAlpha() > 100 && test (c))
                    ++n;
        return n;
    }

    // Premultiplied storage rounds a channel of a translucent pixel by a step or two.
    ::testing::AssertionResult sameColour (juce::Colour got, juce::Colour want)
    {
        const bool near = std::abs (got.getAlpha() - want.getAlpha()) <= 1 && std::abs (got.getRed() - want.getRed()) <= 3
                       && std::abs (got.getGreen() - want.getGreen()) <= 3 && std::abs (got.getBlue() - want.getBlue()) <= 3;
        if (near)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got.toDisplayString (true) << " is not " << want.toDisplayString (true);
    }

    int strongestLabelAlpha (const juce::Image& img, int x0, int x1)
    {
        int a = 0;
        for (int y = 16; y <= 30; ++y)
            for (int x = x0; x <= x1; ++x)
                a = juce::jmax (a, (int) img.getPixelAt (x, y).getAlpha());
        return a;
    }

    bool any (juce::Colour) { return true; }
    bool reddish (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 110; }
    bool greyish (juce::Colour c) { return c.getGreen() > 110; }
}

TEST (FreqScale, NeverTakesTheMouseAndGivesNoHint)
{
    UiState ui;
    juce::Component parent;
    parent.setBounds (0, 0, 760, 512);
    parent.setVisible (true);
    FreqScale scale (&ui);
    parent.addAndMakeVisible (scale);
    scale.setBounds (19, 336, 722, 33);

    bool self = true, children = true;
    scale.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (parent.getComponentAt (400, 350), &parent);
    EXPECT_EQ (dynamic_cast<Hinted*> (static_cast<juce::Component*> (&scale)), nullptr);
}

TEST (FreqScale, TwentyEightTicksAtTheirPlacesInRangeColours)
{
    Fixture f;
    f.ui.keyBlend = 0.0f;                      // no seams over the ticks
    f.scale.keyOn = false;
    const juce::Image off = f.painted();

    int drawn = 0;
    for (int x = 0; x < 722; ++x)
        drawn += off.getPixelAt (x, 10).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (drawn, 28);
    for (int x : tickXs)
        EXPECT_GT (off.getPixelAt (x, 10).getAlpha(), 0) << x;

    // Key off: every tick white; decades (i = 1) at 0.28, the rest at 0.2, and
    // only the decades reach row 14.
    EXPECT_EQ (off.getPixelAt (406, 10), juce::Colour (0x47FFFFFF));
    EXPECT_EQ (off.getPixelAt (474, 10), juce::Colour (0x33FFFFFF));
    EXPECT_EQ (off.getPixelAt (406, 14), juce::Colour (0x47FFFFFF));
    EXPECT_EQ (off.getPixelAt (474, 14).getAlpha(), 0);

    // Key on, range 100 Hz .. 10 kHz: the end ticks count as inside (0.0001
    // slack), 90 Hz and 20 kHz lie outside.
    f.scale.keyOn = true;
    f.scale.loPos = 0.233f;                    // logPos(100) = 0.232990
    f.scale.hiPos = 0.8996f;                   // logPos(10000) = 0.899657
    const juce::Image on = f.painted();
    EXPECT_EQ (on.getPixelAt (180, 10), red);
    EXPECT_TRUE (sameColour (on.getPixelAt (248, 10), red.withAlpha ((juce::uint8) 191)));    // 0.75
    EXPECT_EQ (on.getPixelAt (632, 10), red);
    EXPECT_EQ (on.getPixelAt (169, 10), juce::Colour (0x33FFFFFF));
    EXPECT_EQ (on.getPixelAt (700, 10), juce::Colour (0x33FFFFFF));
}

// Seams at 0.5 (632 hz, x 361) and 0.8996 (x 632.2 -> 632): the 1k and 10k
// decade labels stand next to them and give way; the 100 label does not.
TEST (FreqScale, SeamLinesAndLabelsBesideThem)
{
    Fixture f;
    f.scale.loPos = 0.5f;
    f.scale.hiPos = 0.8996f;
    f.scale.activeSeam = 0;
    const juce::Image img = f.painted();

    EXPECT_EQ (img.getPixelAt (361, 5), red);                                   // line
    EXPECT_TRUE (sameColour (img.getPixelAt (362, 5), red.withAlpha ((juce::uint8) 89)));    // glow 0.35
    EXPECT_EQ (img.getPixelAt (632, 5), red);
    EXPECT_EQ (img.getPixelAt (400, 5).getAlpha(), 0);

    // The low label starts right of its seam in the accent (active seam), the
    // high one ends left of its seam in ink.
    EXPECT_GT (labelPixels (img, 366, 430, reddish), 20);
    EXPECT_EQ (labelPixels (img, 300, 359, any), 0);
    EXPECT_EQ (labelPixels (img, 366, 440, greyish), 0);                       // no "1k"
    EXPECT_GT (labelPixels (img, 560, 627, greyish), 20);
    EXPECT_EQ (labelPixels (img, 560, 627, reddish), 0);
    EXPECT_EQ (labelPixels (img, 634, 721, any), 0);                           // no "10k"
    EXPECT_GT (labelPixels (img, 165, 195, greyish), 10);                      // "100"

    // The timer owns the repaint bookkeeping; paint leaves it alone.
    EXPECT_EQ (f.scale.paintedAccent, juce::Colour());
    EXPECT_EQ (f.scale.paintedKeyBlend, -1.0f);

    f.scale.activeSeam = 1;
    const juce::Image high = f.painted();
    EXPECT_EQ (labelPixels (high, 366, 430, reddish), 0);
    EXPECT_GT (labelPixels (high, 560, 627, reddish), 20);
}

TEST (FreqScale, KeyOffShowsNoSeamsAndEveryDecadeLabelInFull)
{
    Fixture f;
    f.scale.loPos = 0.5f;
    f.scale.hiPos = 0.8996f;
    f.scale.keyOn = false;
    f.ui.keyBlend = 0.0f;
    const juce::Image img = f.painted();

    EXPECT_EQ (img.getPixelAt (361, 5).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (632, 5).getAlpha(), 0);
    EXPECT_EQ (labelPixels (img, 366, 430, reddish), 0);
    EXPECT_GT (labelPixels (img, 383, 429, greyish), 10);                      // "1k"
    EXPECT_GT (labelPixels (img, 610, 655, greyish), 10);                      // "10k"

    // Key on halfway through its blend: seam labels not yet (smoothstep 0),
    // the decade labels beside the seams at half strength.
    f.scale.keyOn = true;
    f.ui.keyBlend = 0.5f;
    const juce::Image half = f.painted();
    EXPECT_EQ (half.getPixelAt (361, 5).getAlpha(), 0);
    const int full = strongestLabelAlpha (img, 383, 429);
    EXPECT_GT (full, 120);
    EXPECT_LE (full, 204);                                                     // 0.8 * 255
    EXPECT_NEAR (strongestLabelAlpha (half, 383, 429), full / 2, 3);
    EXPECT_EQ (strongestLabelAlpha (half, 165, 195), strongestLabelAlpha (img, 165, 195));   // "100" is far from both

    // Key just turned off, the blend still at 0.5 on its way down: the seam
    // labels fade with the blend, the decade labels are back in full at once.
    f.scale.keyOn = false;
    const juce::Image leaving = f.painted();
    EXPECT_EQ (strongestLabelAlpha (leaving, 383, 429), full);
    EXPECT_EQ (leaving.getPixelAt (361, 5).getAlpha(), 0);
}

// The seams show once smoothstep((keyBlend - 0.5) * 2) reaches 0.01: at a
// blend of 0.529 it is 0.058^2 (3 - 0.116) = 0.0097, at 0.531 0.062^2 (3 - 0.124) = 0.0111.
TEST (FreqScale, SeamsAppearAtOnePercentOfTheirFade)
{
    Fixture f;
    f.scale.loPos = 0.5f;
    f.ui.keyBlend = 0.529f;
    EXPECT_EQ (f.painted().getPixelAt (361, 5).getAlpha(), 0);
    f.ui.keyBlend = 0.531f;
    EXPECT_EQ (f.painted().getPixelAt (361, 5).getAlpha(), 3);               // 0.0111 * 255 = 2.8
}
