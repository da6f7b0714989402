#pragma once

#include "ui/DesignSize.h"
#include "ui/Palette.h"

#include <cstdint>

namespace lumeth
{

// One piece of glass in front of the picture, in design units of the
// 760 x 512 stage. 23 consecutive floats; the render thread packs them into
// the shader's uniform arrays in this order.
struct GlassPiece
{
    float centreX = 0.0f;
    float centreY = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float cornerRadius = 0.0f;
    float bevelRadius = 0.0f;
    float refraction = 0.0f;        // 0 lens, 1 ball
    float opacity = 1.0f;
    float brightness = 0.0f;
    float partner = 0.0f;           // index + 1 of the piece this one melts into, 0 none
    float blendRadius = 0.0f;
    float neckX = 0.0f;             // above 0: the melt stays near this x
    float layer = 0.0f;             // 0..3, drawn in increasing order
    float frost = 0.0f;
    float blurMix = 1.0f;
    float tintR = 1.0f, tintG = 1.0f, tintB = 1.0f;
    float tintAmount = 0.0f;
    float edgeGain = 1.0f;
    float specularGain = 1.0f;
    float chromaGain = 1.0f;
    float fresnelGain = 1.0f;
};

static_assert (sizeof (GlassPiece) == 23 * sizeof (float), "a glass piece is 23 packed floats");

// One picture's worth of what the message thread decided: copied whole from
// the editor's timer to the render thread under the scene lock.
struct SceneFrame
{
    static constexpr int maxPieces = 28;

    std::int32_t pieceCount = 0;
    GlassPiece pieces[maxPieces] {};
    float designWidth = layout::designWidth;
    float designHeight = layout::designHeight;
    float caseRect[4] { 19.76f, 56.24f, 720.48f, 282.72f };   // x, y, w, h
    float keyOn = 1.0f;                                       // key-mode blend 0..1
    float root = -1.0f;                                       // 0..11, -1 none
    float keyMask[12] {};                                     // 1 per pitch class in the key shown
    float rangeLo = 0.0f, rangeHi = 1.0f;                     // seams as fractions of the case width
    float accent[3] { ui::channelOf (ui::toneAccentArgb[0], 16),  // r, g, b, 0..1
                      ui::channelOf (ui::toneAccentArgb[0], 8),
                      ui::channelOf (ui::toneAccentArgb[0], 0) };

    // Takes the next free piece, or nullptr when the frame is full.
    GlassPiece* emit() noexcept { return pieceCount < maxPieces ? &pieces[pieceCount++] : nullptr; }
};

} // namespace lumeth
