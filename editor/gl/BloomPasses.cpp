/*
 * Spreads the scene's light by drawing it down a chain of targets and back up. On the way up, each
 * step samples the level below it together with the down level of its own size, so the down chain
 * must be finished first. The result is left in targets.up(0), which the composite reads.
 */
#include "FramePasses.h"
#include "Quad.h"

namespace lumeth::gl
{
using namespace juce::gl;

namespace
{
// Half a texel in the source's texture coordinates, so it must be set again whenever the source
// changes: a width of 960 gives 0.5 / 960.
void setHalfTexel (UniformCache& u, GLuint program, const RenderTarget& source) noexcept
{
    glUniform2f (u.locate (program, "H"), 0.5f / (float) source.width, 0.5f / (float) source.height);
}
} // namespace

void drawBloom (GLuint downProgram, GLuint upProgram, UniformCache& u, const RenderTargets& targets,
                const RenderTarget& scene) noexcept
{
    glUseProgram (downProgram);
    glUniform1i (u.locate (downProgram, "S"), 0);
    for (int k = 0; k < bloomLevels; ++k)
    {
        const RenderTarget& source = k == 0 ? scene : targets.down (k - 1);
        const RenderTarget& dest = targets.down (k);
        glBindFramebuffer (GL_FRAMEBUFFER, dest.framebufferId);
        bindTexture (0, source.textureId);
        setHalfTexel (u, downProgram, source);
        Quad::draw (dest.width, dest.height);
    }

    // The largest up level is the bloom; the smallest up level is never drawn.
    glUseProgram (upProgram);
    glUniform1i (u.locate (upProgram, "S"), 0);
    glUniform1i (u.locate (upProgram, "A"), 1);
    for (int k = bloomLevels - 2; k >= 0; --k)
    {
        // The first step up has no earlier up result, so it starts from the smallest down level.
        const RenderTarget& source = k == bloomLevels - 2 ? targets.down (bloomLevels - 1) : targets.up (k + 1);
        const RenderTarget& dest = targets.up (k);
        glBindFramebuffer (GL_FRAMEBUFFER, dest.framebufferId);
        bindTexture (1, targets.down (k).textureId);
        bindTexture (0, source.textureId);
        setHalfTexel (u, upProgram, source);
        Quad::draw (dest.width, dest.height);
    }
}

} // namespace lumeth::gl
