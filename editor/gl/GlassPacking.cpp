/*
 * Converts a frame's glass pieces from design units into the shader's pixel arrays and gathers a
 * bounding box per layer. Lengths are scaled by m, while gains, tints and indices pass through
 * unchanged.
 */
#include "GlassPacking.h"

#include <algorithm>

namespace lumeth::gl
{
namespace
{
// Inverted, so the first piece's min and max replace all four values.
constexpr float emptyBox[4] { 1e9f, 1e9f, -1e9f, -1e9f };
constexpr float shadowReach = 90.0f;   // thousandths of the picture width around each piece

void put (float* array, int i, float x, float y, float z, float w) noexcept
{
    float* v = array + i * 4;
    v[0] = x; v[1] = y; v[2] = z; v[3] = w;
}

// Rounds down to a layer index and holds it to 0..3, so it can index LB: 2.5 gives 2.
int layerOf (float layer) noexcept
{
    return layer >= 3.0f ? 3 : (layer >= 2.0f ? 2 : (layer >= 1.0f ? 1 : 0));
}
} // namespace

void packGlass (const SceneFrame& frame, float m, int pictureWidth, GlassUniforms& out) noexcept
{
    // Starting from zeros leaves no values of an earlier frame in the slots past count.
    out = GlassUniforms {};
    out.count = std::clamp ((int) frame.pieceCount, 0, GlassUniforms::pieces);
    for (int g = 0; g < GlassUniforms::layers; ++g)
        std::copy (emptyBox, emptyBox + 4, out.LB + g * 4);

    // In pixels: 90 at a width of 1000, 172.8 at 1920.
    const float reach = shadowReach * (float) pictureWidth / 1000.0f;
    for (int i = 0; i < out.count; ++i)
    {
        const GlassPiece& p = frame.pieces[i];
        // GL counts y from the bottom: at height 512 and m 2, a centreY of 100 becomes 824.
        const float cx = p.centreX * m, cy = (frame.designHeight - p.centreY) * m;
        const float hw = p.halfWidth * m, hh = p.halfHeight * m;
        put (out.GR, i, cx, cy, hw, hh);
        put (out.GP, i, p.cornerRadius * m, p.bevelRadius * m, p.refraction, p.opacity);
        // partner stays index + 1, which holds because pieces keep their positions.
        put (out.GQ, i, p.brightness, p.partner, p.blendRadius * m, p.neckX > 0.0f ? p.neckX * m : 0.0f);
        put (out.GX, i, p.layer, p.frost, 0.0f, p.blurMix);
        put (out.GT, i, p.tintR, p.tintG, p.tintB, p.tintAmount);
        put (out.GE, i, p.edgeGain, p.specularGain, p.chromaGain, p.fresnelGain);

        float* box = out.LB + layerOf (p.layer) * 4;
        box[0] = std::min (box[0], cx - hw - reach);
        box[1] = std::min (box[1], cy - hh - reach);
        box[2] = std::max (box[2], cx + hw + reach);
        box[3] = std::max (box[3], cy + hh + reach);
    }
}

} // namespace lumeth::gl
