/*
 * Builds complete scenes by hand, in design units, so that tests need no editor. build adds glass
 * pieces in a fixed order: the middle pane, its two sides, a cover when the keys are off, the
 * slab, three balls, the bead and, with the keys on, twelve keys. A partner is given as a piece's
 * position plus one, so inserting or reordering pieces changes what those numbers point to.
 */
#include "TestScenes.h"

#include <algorithm>
#include <cmath>

namespace testscenes
{
namespace
{
using lumeth::GlassPiece;
using lumeth::SceneFrame;

constexpr float caseX = 19.76f, caseW = 720.48f;
// Seams of the default range, 30 Hz and 8000 Hz, on the 20 Hz..20 kHz axis.
const float loPos = std::log (30.0f / 20.0f) / std::log (1000.0f);
// log(400) / log(1000) is about 0.867; the 30 Hz seam lies at about 0.059.
const float hiPos = std::log (8000.0f / 20.0f) / std::log (1000.0f);

// Smooth step: flat at both ends, 0.5 at 0.5, and held to 0 and 1 outside.
float ss (float x) { x = std::clamp (x, 0.0f, 1.0f); return x * x * (3.0f - 2.0f * x); }

void setGains (GlassPiece& p, float edge, float spec, float chroma, float fresnel)
{
    p.edgeGain = edge; p.specularGain = spec; p.chromaGain = chroma; p.fresnelGain = fresnel;
}

void setTint (GlassPiece& p, const float tint[3], float amount)
{
    p.tintR = tint[0]; p.tintG = tint[1]; p.tintB = tint[2]; p.tintAmount = amount;
}

// Spans a to b across the full height of the rectangle c, given as x, y, width, height. The half
// width stays at 1 or more even if the gaps eat up the pane.
GlassPiece& pane (SceneFrame& f, float a, float b, const float* c)
{
    GlassPiece& p = *f.emit();
    p.centreX = (a + b) / 2;
    p.halfWidth = std::max ((b - a) / 2, 1.0f);
    p.centreY = c[1] + c[3] / 2;
    p.halfHeight = c[3] / 2;
    p.cornerRadius = std::min ({ p.halfWidth, p.halfHeight, 24.32f });
    p.bevelRadius = std::min (p.halfWidth, 30.78f);
    p.blurMix = 0;
    return p;
}

SceneFrame build (int tone, float kb)
{
    SceneFrame f;
    float tint[3];
    accentOf (tone, tint);
    std::copy (tint, tint + 3, f.accent);

    // Both cases end at 338.96; with the keys on, only the top edge moves down.
    const float caseY = kb > 0.5f ? 56.24f : 19.76f, caseH = kb > 0.5f ? 282.72f : 319.2f;
    const float c[4] { caseX, caseY, caseW, caseH };
    std::copy (c, c + 4, f.caseRect);

    // The axis takes the middle 94 % of the case, after a margin of 3 %: the seams fall at about
    // 81.1 and 628.8.
    const float xlo = caseX + caseW * (0.03f + 0.94f * loPos);
    const float xhi = caseX + caseW * (0.03f + 0.94f * hiPos);
    const float gap = 3.42f * kb;
    // 0 with the keys off, since the argument is negative and clamped; 0.95 with them on.
    const float frost = 0.95f * ss ((kb - 0.15f) / 0.85f);
    // 24.321 with the keys off, 0.001 with them on: the small term keeps the radius above zero.
    const float blend = 24.32f * std::pow (1.0f - kb, 1.4f) + 0.001f;

    GlassPiece& middle = pane (f, xlo + gap, xhi - gap, c);
    setTint (middle, tint, 0.05f);
    setGains (middle, 1, 0.85f, 0.55f, 1);
    for (int side = 0; side < 2; ++side)
    {
        GlassPiece& p = side == 0 ? pane (f, caseX, xlo - gap, c) : pane (f, xhi + gap, caseX + caseW, c);
        // Partner 1 is the middle pane, the first piece emitted; the neck sits on the seam between
        // the two.
        p.partner = 1; p.blendRadius = blend; p.neckX = side == 0 ? xlo : xhi;
        p.frost = frost; p.brightness = -0.32f * frost;
        setTint (p, tint, 0.03f);
        setGains (p, 0.7f, 0.6f, 0.35f, 0.8f);
    }

    // Full with the keys off and gone from kb = 0.2 upwards, so key-on scenes hold one piece fewer
    // before the slab.
    const float cover = 1.0f - ss (kb / 0.2f);
    if (cover > 0.01f)
    {
        GlassPiece& p = *f.emit();
        p.centreX = caseX + caseW / 2; p.centreY = caseY + caseH / 2;
        p.halfWidth = caseW / 2; p.halfHeight = caseH / 2;
        p.cornerRadius = 24.32f; p.bevelRadius = 30.78f;
        p.layer = 1; p.opacity = cover; p.blurMix = 0;
        setTint (p, tint, 0.05f);
    }

    // Tone slab at (19, 369, 168, 94).
    GlassPiece& slab = *f.emit();
    // Corner plus half the size: the centre is (103, 416).
    slab.centreX = 19 + 84.0f; slab.centreY = 369 + 47.0f;
    slab.halfWidth = (168 + 3.04f) / 2; slab.halfHeight = (94 + 3.04f) / 2;
    slab.cornerRadius = 14.44f; slab.bevelRadius = 9.12f; slab.layer = 1; slab.brightness = -0.35f;
    setTint (slab, tint, 0.06f);
    setGains (slab, 0.6f, 0.35f, 0.4f, 0.6f);

    for (float knobX : { 213.0f, 321.0f, 429.0f })
    {
        GlassPiece& ball = *f.emit();
        ball.centreX = knobX + 45.22f; ball.centreY = 360 + 45.22f;
        // Equal half sizes and corner radius make a circle of radius 22.382.
        ball.halfWidth = ball.halfHeight = ball.cornerRadius = ball.bevelRadius = 44.764f / 2;
        ball.refraction = 1; ball.layer = 1; ball.brightness = -0.2f;
        setTint (ball, tint, 0.12f);
        setGains (ball, 0.55f, 0.45f, 0.4f, 0.5f);
    }

    GlassPiece& bead = *f.emit();
    // One row of 29 units a tone: the centre lies at 387.92 for tone 0 and at 445.92 for tone 2.
    bead.centreX = 19 + 84.0f; bead.centreY = 369 + 6.0f + 29.0f * (float) tone + 12.92f;
    bead.halfWidth = (168 - 7.6f) / 2; bead.halfHeight = bead.cornerRadius = bead.bevelRadius = 12.92f;
    bead.layer = 2; bead.brightness = 0.02f;
    setTint (bead, tint, 1.2f);
    setGains (bead, 1, 0.7f, 0.8f, 0.9f);

    if (kb > 0.5f)
    {
        // Keys at rest on (546, 396, 195, 54), white keys first from C.
        const float pitch = (195 + 2.66f) / 7;
        const int whites[] { 0, 2, 4, 5, 7, 9, 11 };
        const int blacks[] { 1, 3, 6, 8, 10 };
        // A black key is centred on the gap left of this white slot: slot 1 gives 546 + 28.24 -
        // 10.07 = 564.17 as its left edge. Slot 3 has none, as no black key lies between notes 4
        // and 5.
        const int blackSlots[] { 1, 2, 4, 5, 6 };
        int lastWhite = -1, lastBlack = -1;
        for (int k = 0; k < 12; ++k)
        {
            const bool black = k >= 7;
            const int index = black ? k - 7 : k;
            const float x = black ? 546 + (float) blackSlots[index] * pitch - 10.07f : 546 + (float) index * pitch;
            const float w = black ? 17.48f : pitch - 2.66f;
            const float h = black ? 0.56f * 54 : 54.0f;
            const int pc = black ? blacks[index] : whites[index];
            // Note 0 glows brighter because it is the root set below.
            const float glow = pc == 0 ? 0.8f : 0.25f;
            GlassPiece& key = *f.emit();
            key.centreX = x + w / 2; key.centreY = 396 + h / 2;
            key.halfWidth = w / 2; key.halfHeight = h / 2;
            key.cornerRadius = std::min ({ w / 2, h / 2, black ? 3.192f : 4.56f });
            key.bevelRadius = std::min ({ w / 2, h / 2, 8.36f });
            key.layer = black ? 3.0f : 2.0f;
            key.brightness = black ? -0.62f : -0.04f;
            setTint (key, tint, (black ? 0.9f : 1.0f) * glow);
            if (black) setGains (key, 0.7f, 0.6f, 0.5f, 0.7f);
            else setGains (key, 0.9f, 0.7f, 0.6f, 0.85f);
            int& last = black ? lastBlack : lastWhite;
            // Each key names the one before it in its own row, and the first of a row has none.
            // With the keys on the first white key is piece 8, so the second gets partner 9.
            if (last >= 0)
            {
                key.partner = (float) (last + 1);
                key.blendRadius = 0.001f;
            }
            last = f.pieceCount - 1;
        }
        for (int pc : whites)
            f.keyMask[pc] = 1.0f;
        f.root = 0.0f;
    }

    f.keyOn = kb;
    // The seams again, as fractions of the case width.
    f.rangeLo = 0.03f + 0.94f * loPos;
    f.rangeHi = 0.03f + 0.94f * hiPos;
    return f;
}
} // namespace

void accentOf (int tone, float rgb[3])
{
    // Indexed directly, so the tone must be 0, 1 or 2.
    static const float accents[3][3] {
        { 0xC9 / 255.0f, 1.0f, 0xD9 / 255.0f }, { 1.0f, 1.0f, 1.0f }, { 0x8F / 255.0f, 0xE9 / 255.0f, 0xEE / 255.0f }
    };
    std::copy (accents[tone], accents[tone] + 3, rgb);
}

lumeth::SceneFrame keyOff (int tone) { return build (tone, 0.0f); }
lumeth::SceneFrame keyOn (int tone) { return build (tone, 1.0f); }

} // namespace testscenes
