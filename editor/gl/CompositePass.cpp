/*
 * Draws the final picture by combining the scene, the bloom and two blurred down levels in one
 * shader pass. The bloom chain must have finished first, since its targets are read here. Output
 * is limited to a band of rows, and a fade below 1 blends the result over a cleared picture.
 */
#include "FramePasses.h"
#include "Quad.h"

#include <cmath>

namespace lumeth::gl
{
using namespace juce::gl;

namespace
{
struct GlassConstant
{
    const char* name;
    float value;
};

constexpr GlassConstant glassConstants[] {
    { "G_BLUR", 0.13f }, { "G_REFR", 0.69f }, { "G_CHROMA", 0.14f }, { "G_EDGE", 0.18f },
    { "G_SPEC", 0.07f }, { "G_FRES", 0.85f }, { "G_DIST", 0.15f }, { "G_SAT", 0.16f },
    { "G_SHADOW", 0.48f }, { "G_SPREAD", 24.0f }, { "G_PRISM", 1.0f },
};

void setGlass (UniformCache& u, GLuint program, const GlassUniforms& g) noexcept
{
    // The arrays are uploaded at full size whatever the count, and GN carries the number in use.
    // The size counts vec4s, so each piece takes four floats.
    constexpr int n = GlassUniforms::pieces;
    glUniform1i (u.locate (program, "GN"), g.count);
    glUniform4fv (u.locate (program, "GR"), n, g.GR);
    glUniform4fv (u.locate (program, "GP"), n, g.GP);
    glUniform4fv (u.locate (program, "GQ"), n, g.GQ);
    glUniform4fv (u.locate (program, "GX"), n, g.GX);
    glUniform4fv (u.locate (program, "GT"), n, g.GT);
    glUniform4fv (u.locate (program, "GE"), n, g.GE);
    glUniform4fv (u.locate (program, "LB"), GlassUniforms::layers, g.LB);
    for (const auto& c : glassConstants)
        glUniform1f (u.locate (program, c.name), c.value);
}
} // namespace

void drawComposite (GLuint program, UniformCache& u, const FrameValues& f, const RenderTargets& targets,
                    const CompositeInputs& in) noexcept
{
    const PixelSize picture = f.picture;
    // Index 4 is the fifth down level, so the chain needs at least five.
    const RenderTarget& frost = targets.down (4);

    glUseProgram (program);
    // Read and draw: the snapshot reads what this pass wrote.
    glBindFramebuffer (GL_FRAMEBUFFER, in.outputFramebuffer);
    setCommonUniforms (u, program, picture.width, picture.height, f);
    // The unit numbers here must match the sampler values set below: S 0, B 1, BL 2 and BF 3.
    bindTexture (3, frost.textureId);
    bindTexture (2, targets.down (1).textureId);
    bindTexture (1, targets.up (0).textureId);
    bindTexture (0, in.scene.textureId);
    glUniform1i (u.locate (program, "S"), 0);
    glUniform1i (u.locate (program, "B"), 1);
    glUniform1i (u.locate (program, "BL"), 2);
    glUniform1i (u.locate (program, "BF"), 3);
    glUniform2f (u.locate (program, "BFT"), 1.0f / (float) frost.width, 1.0f / (float) frost.height);
    glUniform1f (u.locate (program, "BLOOM"), f.tone.bloom);
    glUniform4f (u.locate (program, "CASE"), in.casePx.x, in.casePx.y, in.casePx.w, in.casePx.h);
    glUniform1f (u.locate (program, "KEYON"), in.frame.keyOn);
    glUniform1f (u.locate (program, "ROOT"), in.frame.root);
    glUniform1fv (u.locate (program, "KM"), 12, in.frame.keyMask);
    glUniform2f (u.locate (program, "RNG"), in.frame.rangeLo, in.frame.rangeHi);
    glUniform3f (u.locate (program, "ACCV"), in.frame.accent[0], in.frame.accent[1], in.frame.accent[2]);
    setGlass (u, program, in.glass);
    // Relative to a width of 1000 pixels: 1500 gives 1.5.
    glUniform1f (u.locate (program, "PXS"), (float) picture.width / 1000.0f);
    // Changes in whole steps, 24 for each unit of T: 1.5 gives 36, and the value holds until the
    // next step.
    glUniform1f (u.locate (program, "FRAME"), std::floor (24.0f * f.T));

    // A band is a scissor over the whole picture's quad: every pixel in it
    // sees the same coordinates and inputs as in one pass, and the clear
    // below keeps to it too.
    const ScissoredRows band (picture.width, in.rows);
    if (in.fade < 1.0f)
    {
        // Without the clear, the blend would mix in whatever the framebuffer already held. A fade
        // of 0.25 gives a quarter of the new picture and three quarters of the cleared one.
        clearPicture (picture);
        glEnable (GL_BLEND);
        glBlendColor (0.0f, 0.0f, 0.0f, in.fade);
        glBlendFunc (GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    }
    Quad::draw (picture.width, picture.height);
    // Also runs when blending was never enabled, which has no effect; after a fade it keeps the
    // blend from leaking into later draws.
    glDisable (GL_BLEND);
}

} // namespace lumeth::gl
