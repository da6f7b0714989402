/*
 * Turns one SceneInput into a SceneFrame: a list of glass pieces plus the key, range and accent
 * values that go with it. buildSceneFrame clamps the key-mode blend once, then the add functions
 * append to the shared frame in a fixed order, filling the slots that emit hands out. That order
 * matters because a piece names its melt partner by index. Ranking the keys is a separate step:
 * the ranks must already be in the input when the frame is built.
 */
#include "SceneBuilder.h"

#include "ui/Easing.h"
#include "ui/FreqAxis.h"
#include "ui/KeyGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumeth
{

namespace
{
    constexpr float caseCorner = 24.32f, caseBevel = 30.78f;
    constexpr float seamInset = 15.2f;          // seams stay this far inside the case
    constexpr float seamGap = 3.42f;            // half the gap around a seam in key mode
    constexpr float dotHalf = 4.18f;            // a key starts as a dot of twice this
    constexpr float flightArc = 10.64f;
    constexpr float knobCentre = 45.22f, ballDiameter = 44.764f;

    float clamp01 (float x) { return juce::jlimit (0.0f, 1.0f, x); }
    float ss (float x) { return ui::smoothstep01 (x); }
    float lerp (float a, float b, float t) { return a + (b - a) * t; }

    void setGains (GlassPiece& p, float edge, float specular, float chroma, float fresnel)
    {
        p.edgeGain = edge;
        p.specularGain = specular;
        p.chromaGain = chroma;
        p.fresnelGain = fresnel;
    }

    void setTint (GlassPiece& p, const SceneInput& in, float amount)
    {
        p.tintR = in.tint[0];
        p.tintG = in.tint[1];
        p.tintB = in.tint[2];
        p.tintAmount = amount;
    }

    // A pane of the case spanning fromX..toX.
    GlassPiece* addPane (SceneFrame& f, juce::Rectangle<float> c, float fromX, float toX)
    {
        auto* p = f.emit();
        if (p == nullptr)
            return nullptr;
        p->centreX = (fromX + toX) / 2.0f;
        // Seams that nearly meet can leave a negative span once their gaps are taken off; the
        // floor keeps such a pane 2 units wide around its midpoint. Seams 4 apart with 3.42 taken
        // on each side give -1.42, so 1 is used.
        p->halfWidth = std::max ((toX - fromX) / 2.0f, 1.0f);
        p->centreY = c.getY() + c.getHeight() / 2.0f;
        p->halfHeight = c.getHeight() / 2.0f;
        p->cornerRadius = std::min ({ p->halfWidth, p->halfHeight, caseCorner });
        p->bevelRadius = std::min (p->halfWidth, caseBevel);
        p->layer = 0.0f;
        p->blurMix = 0.0f;
        return p;
    }

    juce::Rectangle<float> areaOf (const GlassPiece& p)
    {
        return { p.centreX - p.halfWidth, p.centreY - p.halfHeight, 2.0f * p.halfWidth, 2.0f * p.halfHeight };
    }

    void addPanes (SceneFrame& f, const SceneInput& in, float kb, juce::Rectangle<float> (&paneArea)[2])
    {
        const auto c = in.caseArea;
        auto seamX = [&] (float pos)
        {
            // The inset takes effect only when the 3 % axis margin is smaller than 15.2, below a
            // case width of about 507, or when a position lies far enough outside 0..1.
            return juce::jlimit (c.getX() + seamInset, c.getRight() - seamInset, c.getX() + ui::axisX (pos, c.getWidth()));
        };
        const float xlo = seamX (in.lo), xhi = seamX (in.hi);
        // Half the gap opens with key mode and widens with hover: 3.42 at kb 1, and 6.156 once the
        // seam's hover value is 1 as well.
        const float dlo = seamGap * kb * (1.0f + 0.8f * in.hover[track::lowSeam]);
        const float dhi = seamGap * kb * (1.0f + 0.8f * in.hover[track::highSeam]);
        const float frost = 0.95f * ss ((kb - 0.15f) / 0.85f);
        // The melt between panes fades as the gap opens, from 24.321 at kb 0 to 0.001 at 1, so the
        // radius stays above zero. kb must not exceed 1: a negative base with this exponent gives
        // NaN.
        const float blend = 24.32f * std::pow (1.0f - kb, 1.4f) + 0.001f;

        if (auto* mid = addPane (f, c, xlo + dlo, xhi - dhi))
        {
            setTint (*mid, in, 0.05f);
            setGains (*mid, 1.0f, 0.85f, 0.55f, 1.0f);
        }

        auto side = [&] (float fromX, float toX, float neck, float mute, int index)
        {
            auto* p = addPane (f, c, fromX, toX);
            if (p == nullptr)
                return;
            // Partner 1 means index 0, the middle pane. This holds only because the panes are
            // added to an empty frame and the middle one is emitted first.
            p->partner = 1.0f;
            p->blendRadius = blend;
            // The neck sits on the seam itself, not on the pane's edge, which the gap has moved
            // away from it.
            p->neckX = neck;
            p->frost = frost;
            p->brightness = -0.32f * frost - 0.42f * mute;
            setTint (*p, in, 0.03f);
            setGains (*p, 0.7f, 0.6f, 0.35f, 0.8f);
            paneArea[index] = areaOf (*p);
        };
        side (c.getX(), xlo - dlo, xlo, in.muteLo, 0);
        side (xhi + dhi, c.getRight(), xhi, in.muteHi, 1);
    }

    void addCover (SceneFrame& f, const SceneInput& in, float kb)
    {
        // One sheet covers the whole case while key mode is off and is gone by kb 0.2; at 0.1 its
        // opacity is 0.5. When it is left out it takes no slot, so the indices of later pieces
        // differ between frames.
        const float w = 1.0f - ss (kb / 0.2f);
        if (w <= 0.01f)
            return;
        auto* p = f.emit();
        if (p == nullptr)
            return;
        const auto c = in.caseArea;
        p->centreX = c.getCentreX();
        p->centreY = c.getCentreY();
        p->halfWidth = c.getWidth() / 2.0f;
        p->halfHeight = c.getHeight() / 2.0f;
        p->cornerRadius = caseCorner;
        p->bevelRadius = caseBevel;
        p->layer = 1.0f;
        p->opacity = w;
        p->blurMix = 0.0f;
        setTint (*p, in, 0.05f);
    }

    void addSlab (SceneFrame& f, const SceneInput& in)
    {
        auto* p = f.emit();
        if (p == nullptr)
            return;
        const auto b = in.toneSlab.toFloat();
        p->centreX = b.getX() + b.getWidth() / 2.0f;
        p->centreY = b.getY() + b.getHeight() / 2.0f;
        // The glass overhangs the slab's bounds by 1.52 on each side.
        p->halfWidth = std::max (b.getWidth() + 3.04f, 0.0f) / 2.0f;
        p->halfHeight = std::max (b.getHeight() + 3.04f, 0.0f) / 2.0f;
        p->cornerRadius = 14.44f;
        p->bevelRadius = 9.12f;
        p->layer = 1.0f;
        p->brightness = -0.35f;
        setTint (*p, in, 0.06f);
        setGains (*p, 0.6f, 0.35f, 0.4f, 0.6f);
    }

    void addBalls (SceneFrame& f, const SceneInput& in)
    {
        for (int k = 0; k < 3; ++k)
        {
            auto* p = f.emit();
            if (p == nullptr)
                return;
            const float d = ballDiameter * (1.0f + 0.05f * in.hover[track::firstKnob + k]);
            p->centreX = (float) in.knobs[k].getX() + knobCentre;
            p->centreY = (float) in.knobs[k].getY() + knobCentre;
            // Equal half sizes, corner and bevel make a circle whose bevel reaches the centre. A
            // hover value of 1 grows the diameter from 44.764 to about 47.
            p->halfWidth = p->halfHeight = p->cornerRadius = p->bevelRadius = d / 2.0f;
            p->refraction = 1.0f;
            p->layer = 1.0f;
            p->brightness = -0.2f;
            setTint (*p, in, 0.12f);
            setGains (*p, 0.55f, 0.45f, 0.4f, 0.5f);
        }
    }

    void addBead (SceneFrame& f, const SceneInput& in)
    {
        auto* p = f.emit();
        if (p == nullptr)
            return;
        const auto b = in.toneSlab.toFloat();
        const float s = 1.0f + 0.03f * in.hover[track::toneSlab];
        // The times are subtracted in double, so a large clock value does not cost the 0.32 s move
        // its precision. The default pickTime lies so far back that the progress is 1 and the bead
        // rests.
        const float prog = ui::easeBezier (clamp01 ((float) ((in.clock - in.pickTime) / 0.32)));
        // Rises to 1 at 45 % of the eased progress and falls back to 0 at its end. With rowsMoved
        // 2 the peak makes the bead 1.44 times as high and 0.88 times as wide.
        const float bump = prog < 0.45f ? prog / 0.45f : (1.0f - prog) / 0.55f;
        const float rg = in.rowsMoved * bump;
        const float h = (1.0f + 0.22f * rg) * s * 25.84f;
        const float w = (1.0f - 0.06f * rg) * s * (b.getWidth() - 7.6f);
        p->centreX = b.getX() + b.getWidth() / 2.0f;
        // beadY is the top of the unstretched bead: 12.92 is half of 25.84, so any stretch grows
        // evenly about the centre.
        p->centreY = b.getY() + in.beadY + 12.92f;
        p->halfWidth = w / 2.0f;
        p->halfHeight = p->cornerRadius = h / 2.0f;
        p->bevelRadius = std::min (h / 2.0f, 20.52f);
        p->layer = 2.0f;
        p->brightness = 0.02f;
        setTint (*p, in, 1.2f);
        setGains (*p, 1.0f, 0.7f, 0.8f, 0.9f);
    }

    // Each key flies from a dot at the key origin (g 0) to its rest rectangle (g 1). Keys are
    // emitted in flight order, so each can melt into the one of its colour emitted just before it.
    void addKeys (SceneFrame& f, const SceneInput& in)
    {
        const auto origin = keyOrigin (in.keySwitch);
        // Inverts keyRank, giving the pitch class at each place. The clamp keeps the index valid,
        // but a duplicate rank would lose a key and leave pitch class 0 in the unfilled place.
        int byRank[12] {};
        for (int pc = 0; pc < 12; ++pc)
            byRank[juce::jlimit (0, 11, in.keyRank[pc])] = pc;

        int latest[2] { -1, -1 };       // latest emitted piece index, white and black
        for (int i = 0; i < 12; ++i)
        {
            const int pc = byRank[i];
            const float g = in.keyAppear[pc];
            if (g < 0.004f)
                continue;
            // The result of emit is used unchecked below, so a full frame has to end the loop
            // here.
            if (f.pieceCount >= SceneFrame::maxPieces)
                break;

            const bool black = ui::isBlackKey (pc);
            const auto rest = keyRestRect (pc, in.keys);
            const float s = 1.0f + 0.04f * in.hover[track::firstKey + pc];
            const float a = s * rest.getWidth() / 2.0f, b = s * rest.getHeight() / 2.0f;
            const float l = rest.getCentreX() - origin.x, m = rest.getCentreY() - origin.y;
            // The floor avoids a division by zero when a key rests on the origin.
            const float n = std::max (std::hypot (l, m), 0.001f);
            // Zero at both ends of the flight and 1 halfway, so stretch and arc vanish at rest.
            const float o = std::sin (juce::MathConstants<float>::pi * g);
            const float ax = std::abs (l / n), ay = std::abs (m / n);

            const int index = f.pieceCount;
            auto* p = f.emit();
            // Stretches along the flight and thins across it. A horizontal flight at g 0.5 has ax
            // 1 and ay 0: width times 1.35 and height times 0.85, on half sizes midway between dot
            // and key.
            p->halfWidth = (1.0f + 0.35f * o * ax - 0.15f * o * ay) * lerp (dotHalf, a, g);
            p->halfHeight = (1.0f + 0.35f * o * ay - 0.15f * o * ax) * lerp (dotHalf, b, g);
            p->centreX = origin.x + l * g;
            p->centreY = origin.y + m * g - flightArc * o;
            const float smaller = std::min (p->halfWidth, p->halfHeight);
            p->cornerRadius = std::min (smaller, lerp (smaller, black ? 3.192f : 4.56f, g));
            p->bevelRadius = std::min (smaller, 8.36f);
            p->layer = black ? 3.0f : 2.0f;
            p->opacity = ss (g / 0.12f);
            p->brightness = black ? -0.62f : -0.04f;
            setTint (*p, in, (black ? 0.9f : 1.0f) * in.keyGlow[pc]);
            if (black)
                setGains (*p, 0.7f, 0.6f, 0.5f, 0.7f);
            else
                setGains (*p, 0.9f, 0.7f, 0.6f, 0.85f);

            int& previous = latest[black ? 1 : 0];
            if (previous >= 0)
            {
                // The index is that of the whole frame, not of the keys. The added 0.001 keeps the
                // radius positive even where the sine of pi comes out slightly below zero in
                // single precision.
                p->partner = (float) (previous + 1);
                p->blendRadius = 19.76f * o + 0.001f;
            }
            previous = index;
        }
    }
}

juce::Point<float> keyOrigin (juce::Rectangle<int> keySwitch)
{
    return { (float) keySwitch.getX() + 12.92f, (float) keySwitch.getY() + (float) keySwitch.getHeight() / 2.0f };
}

juce::Rectangle<float> keyRestRect (int pitchClass, juce::Rectangle<int> keys)
{
    return ui::keyRect (pitchClass, (float) keys.getWidth(), (float) keys.getHeight())
        .translated ((float) keys.getX(), (float) keys.getY());
}

void rankByDistance (const float (&distance)[12], int (&rank)[12])
{
    std::array<int, 12> order {};
    for (int i = 0; i < 12; ++i)
        order[(size_t) i] = i;
    // Sorts the pitch classes, then inverts the list into ranks. If 0, 1 and 2 lie at 5, 2 and 2
    // and the rest farther, the order starts 1, 2, 0, so rank[0] is 2. A NaN distance would break
    // the ordering that std::sort requires.
    std::sort (order.begin(), order.end(), [&] (int a, int b)
    {
        return distance[a] != distance[b] ? distance[a] < distance[b] : a < b;
    });
    for (int i = 0; i < 12; ++i)
        rank[order[(size_t) i]] = i;
}

// The result depends on these two bounds alone, so it stays valid until either one changes.
void rankKeys (juce::Rectangle<int> keySwitch, juce::Rectangle<int> keys, int (&rank)[12])
{
    const auto origin = keyOrigin (keySwitch);
    float distance[12] {};
    for (int pc = 0; pc < 12; ++pc)
        distance[pc] = origin.getDistanceFrom (keyRestRect (pc, keys).getCentre());
    rankByDistance (distance, rank);
}

SceneFrame buildSceneFrame (const SceneInput& in, juce::Rectangle<float> (&paneArea)[2])
{
    SceneFrame f;
    const float kb = clamp01 (in.keyBlend);
    const auto c = in.caseArea;
    f.caseRect[0] = c.getX();
    f.caseRect[1] = c.getY();
    f.caseRect[2] = c.getWidth();
    f.caseRect[3] = c.getHeight();

    // The panes must come first for their partner index to hold. The layers, not this sequence,
    // put the bead above the slab.
    addPanes (f, in, kb, paneArea);
    addCover (f, in, kb);
    addSlab (f, in);
    addBalls (f, in);
    addBead (f, in);
    addKeys (f, in);

    f.keyOn = kb;
    f.root = (float) in.rootNote;
    for (int pc = 0; pc < 12; ++pc)
        f.keyMask[pc] = ((in.keyMask >> pc) & 1) != 0 ? 1.0f : 0.0f;
    // A width of 1 turns a position into a fraction that includes the margin: 0 gives 0.03 and 1
    // gives 0.97. The seam inset is not applied here.
    f.rangeLo = ui::axisX (in.lo, 1.0f);
    f.rangeHi = ui::axisX (in.hi, 1.0f);
    f.accent[0] = in.accent.getRed() / 255.0f;
    f.accent[1] = in.accent.getGreen() / 255.0f;
    f.accent[2] = in.accent.getBlue() / 255.0f;
    return f;
}

} // namespace lumeth
