#pragma once

#include "SceneFrame.h"

namespace lumeth::gl
{

// The glass pieces of a frame as the composite shader's uniform arrays:
// lengths in pixels, y turned to the GL origin, and per layer the box the
// layer's pieces (with their shadows) can touch.
struct GlassUniforms
{
    static constexpr int pieces = SceneFrame::maxPieces;
    static constexpr int layers = 4;

    int count = 0;                        // GN
    float GR[pieces * 4] {};              // centre x, y, half width, half height
    float GP[pieces * 4] {};              // corner radius, bevel radius, refraction, opacity
    float GQ[pieces * 4] {};              // brightness, partner + 1, blend radius, neck x
    float GX[pieces * 4] {};              // layer, frost, 0, blur mix
    float GT[pieces * 4] {};              // tint r, g, b, amount
    float GE[pieces * 4] {};              // edge, specular, chroma, fresnel gains
    float LB[layers * 4] {};              // x0, y0, x1, y1; an empty layer is inverted
};

void packGlass (const SceneFrame& frame, float pixelsPerUnit, int pictureWidth, GlassUniforms& out) noexcept;

} // namespace lumeth::gl
