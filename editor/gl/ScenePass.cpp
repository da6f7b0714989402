/*
 * Draws the scene, whole or a band of rows, into one target while sampling the previous scene
 * picture from another. The frame's values and the analysis' per-ray arrays reach the shader as
 * uniforms.
 */
#include "FramePasses.h"
#include "Quad.h"

namespace lumeth::gl
{
using namespace juce::gl;

void drawScene (GLuint program, UniformCache& u, const FrameValues& f, const DisplayAnalysis& analysis,
                const RenderTarget& write, const RenderTarget& previous, Rows rows) noexcept
{
    constexpr int rays = DisplayAnalysis::rays;

    // Uniform calls act on the program in use, so this comes first.
    glUseProgram (program);
    glBindFramebuffer (GL_FRAMEBUFFER, write.framebufferId);
    setCommonUniforms (u, program, write.width, write.height, f);
    glUniform1i (u.locate (program, "N"), rays);
    glUniform1f (u.locate (program, "NC"), f.visibleRays);
    glUniform1fv (u.locate (program, "E"), rays, analysis.energy().data());
    glUniform1fv (u.locate (program, "EL"), rays, analysis.level().data());
    glUniform1fv (u.locate (program, "SW"), rays, analysis.swayBase().data());
    glUniform1fv (u.locate (program, "SWM"), rays, analysis.swayMid().data());
    glUniform1fv (u.locate (program, "SWL"), rays, analysis.swayTop().data());
    glUniform1f (u.locate (program, "DECAY"), f.tone.decay);
    glUniform1f (u.locate (program, "KICK"), analysis.kick());
    // Must be a different texture from the one being written, since GL leaves sampling the current
    // render target undefined.
    bindTexture (0, previous.textureId);
    glUniform1i (u.locate (program, "PREV"), 0);
    // A named local, so it lives through the draw; the viewport stays full size, which keeps a
    // band's coordinates those of the whole picture.
    const ScissoredRows band (write.width, rows);
    Quad::draw (write.width, write.height);
}

} // namespace lumeth::gl
