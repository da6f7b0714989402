/*
 * Checks the small drawing helpers that the editor's widgets build on: easing curves, frequency
 * texts, tone fills and typefaces. The tests are independent of each other and need no editor or
 * processor. Fills are judged by drawing into an image and reading its pixels back.
 */
#include <gtest/gtest.h>

#include "ui/Easing.h"
#include "ui/FormatHz.h"
#include "ui/ToneFill.h"
#include "ui/UiFont.h"

using namespace lumeth::ui;

TEST (Easing, EndsClampAndKnownPoints)
{
    EXPECT_EQ (easeBezier (-1.0f), 0.0f);
    EXPECT_EQ (easeBezier (0.0f), 0.0f);
    // A tolerance at the upper end, because the curve is solved for x numerically.
    EXPECT_NEAR (easeBezier (1.0f), 1.0f, 1e-6);
    EXPECT_NEAR (easeBezier (2.0f), 1.0f, 1e-6);
    EXPECT_LT (easeBezier (0.25f), 0.2f);          // slow start

    EXPECT_FLOAT_EQ (easeInOutCubic (0.5f), 0.5f);
    // The lower half is 4x^3, so 4 * 0.25^3 = 0.0625; the upper half mirrors it, and 0.75 gives 1
    // - 0.0625 = 0.9375.
    EXPECT_FLOAT_EQ (easeInOutCubic (0.25f), 0.0625f);
    EXPECT_FLOAT_EQ (easeInOutCubic (0.75f), 0.9375f);
    EXPECT_EQ (easeInOutCubic (-0.2f), 0.0f);
    EXPECT_EQ (easeInOutCubic (1.5f), 1.0f);
}

TEST (Easing, BezierIsMonotonicAndMatchesTheCurveItSolves)
{
    float previous = 0.0f;
    for (int i = 1; i <= 200; ++i)
    {
        const float x = (float) i / 200.0f;
        const float y = easeBezier (x);
        EXPECT_GE (y, previous) << x;
        previous = y;
    }
    // An independent solve: at parameter t = 0.5 the curve passes through
    // X = 3/4 * 0.25 * 0.5 + 3/4 * 0.25 * 0.2 ... = 0.3875, Y = 0.5.
    EXPECT_NEAR (easeBezier (0.3875f), 0.5f, 1e-4);
}

TEST (FormatHz, Table)
{
    struct Case { float hz; const char* text; };
    // The unrounded value picks the form: 999.6 is below 1000 and stays in hz although it prints
    // as 1000, and 9999 keeps the one-decimal form as 10.0. From 10000 up, decimals appear only
    // where needed.
    const Case cases[] {
        { 120.0f, "120 hz" }, { 999.4f, "999 hz" }, { 999.6f, "1000 hz" },
        { 1000.0f, "1.0 khz" }, { 4500.0f, "4.5 khz" }, { 9999.0f, "10.0 khz" },
        { 10000.0f, "10 khz" }, { 12345.0f, "12.345 khz" }, { 20000.0f, "20 khz" },
        { 30.0f, "30 hz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatHz (c.hz), juce::String (c.text)) << c.hz;
}

TEST (ToneFill, AlphaReplacesTheColoursOwnAndPrismIsARainbow)
{
    juce::Image img (juce::Image::ARGB, 60, 4, true);
    {
        juce::Graphics g (img);
        // This call only sets the fill; the fillRect after it does the drawing. The colour comes
        // in with alpha 0x10, yet the pixel must end up opaque because the last argument decides
        // the alpha.
        paintToneFill (g, { 0, 0, 60, 2 }, 0, juce::Colour (0x10FF0000), 1.0f);
        g.fillRect (0, 0, 60, 2);
        paintToneFill (g, { 0, 2, 60, 2 }, 1, juce::Colour (0xFFFFFFFF), 1.0f);
        g.fillRect (0, 2, 60, 2);
    }
    EXPECT_EQ (img.getPixelAt (30, 0).getARGB(), 0xFFFF0000u);        // the colour's own alpha is ignored
    EXPECT_EQ (img.getPixelAt (0, 2).getRed(), 0xFF);                 // first stop FF8A5C
    // Pixels are sampled slightly inside the ends of the gradient, so the channels may differ a
    // little from the stops.
    EXPECT_NEAR (img.getPixelAt (0, 2).getGreen(), 0x8A, 3);
    EXPECT_NEAR (img.getPixelAt (59, 2).getBlue(), 0xFF, 3);          // last stop E3A6FF

    juce::Image clear (juce::Image::ARGB, 8, 8, true);
    {
        juce::Graphics g (clear);
        paintToneFill (g, { 0, 0, 8, 8 }, 2, juce::Colour (0xFF8FE9EE), 0.0f);
        g.fillRect (0, 0, 8, 8);
    }
    EXPECT_EQ (clear.getPixelAt (4, 4).getAlpha(), 0);
    // A NaN amount must give full transparency.
    EXPECT_EQ (withAlphaAmount (juce::Colour (0xFF123456), std::nanf ("")).getAlpha(), 0);
}

TEST (UiFont, IndexIsHeldAndEveryDrawnCharacterIsInTheFaces)
{
    // Indices are held to 0..2, and comparing pointers shows that the same typeface object is
    // shared.
    EXPECT_EQ (uiTypeface (-3).get(), uiTypeface (0).get());
    EXPECT_EQ (uiTypeface (7).get(), uiTypeface (2).get());
    EXPECT_EQ (uiTypeface (0)->getName(), juce::String ("Syne"));
    EXPECT_EQ (uiTypeface (1)->getName(), juce::String ("Archivo Narrow"));
    EXPECT_EQ (uiTypeface (2)->getName(), juce::String ("IBM Plex Mono"));
    EXPECT_FLOAT_EQ (uiFont (1, 13.3f).getHeight(), 13.3f);

    // Every character the editor draws: lower-case letters, digits and the
    // few signs of the labels, hints and frequency texts.
    const juce::String drawn ("abcdefghijklmnopqrstuvwxyz0123456789 .,:;'%#-()");
    for (int face = 0; face < 3; ++face)
    {
        auto tf = uiTypeface (face);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        tf->getGlyphPositions (drawn, glyphs, offsets);
        // The loop below pairs glyphs[i] with drawn[i], which holds only with one glyph per
        // character.
        ASSERT_EQ (glyphs.size(), drawn.length());
        for (int i = 0; i < glyphs.size(); ++i)
        {
            if (drawn[i] != ' ')
            {
                // Glyph 0 is the font's missing-character glyph.
                EXPECT_GT (glyphs[i], 0) << "face " << face << " lacks '" << drawn.substring (i, i + 1) << "'";
            }
        }
    }
}
