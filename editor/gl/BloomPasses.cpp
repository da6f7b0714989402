/*
 * Builds the bloom by halving the scene through the down levels, then climbing back up, adding the
 * down level of the same index at each stage. The steps are numbered so that a caller can draw the
 * chain in portions. They must run in ascending order, because each reads targets that earlier
 * steps wrote.
 */
#include "FramePasses.h"
#include "Quad.h"

namespace lumeth::gl
{
using namespace juce::gl;

namespace
{
void setHalfTexel (UniformCache& u, GLuint program, const RenderTarget& source) noexcept
{
    // Half a source texel in 0..1 texture coordinates: a width of 200 gives 0.0025.
    glUniform2f (u.locate (program, "H"), 0.5f / (float) source.width, 0.5f / (float) source.height);
}

void halve (GLuint program, UniformCache& u, const RenderTarget& source, const RenderTarget& dest) noexcept
{
    glUseProgram (program);
    glUniform1i (u.locate (program, "S"), 0);
    glBindFramebuffer (GL_FRAMEBUFFER, dest.framebufferId);
    bindTexture (0, source.textureId);
    setHalfTexel (u, program, source);
    Quad::draw (dest.width, dest.height);
}

void doubleAdding (GLuint program, UniformCache& u, const RenderTarget& source, const RenderTarget& added,
                   const RenderTarget& dest) noexcept
{
    glUseProgram (program);
    glUniform1i (u.locate (program, "S"), 0);
    glUniform1i (u.locate (program, "A"), 1);
    glBindFramebuffer (GL_FRAMEBUFFER, dest.framebufferId);
    bindTexture (1, added.textureId);
    bindTexture (0, source.textureId);
    setHalfTexel (u, program, source);
    Quad::draw (dest.width, dest.height);
}

// Pass `step` of the chain.
void drawStep (GLuint downProgram, GLuint upProgram, UniformCache& u, const RenderTargets& targets,
               const RenderTarget& scene, int step) noexcept
{
    if (step < bloomLevels)
    {
        const int k = step;
        halve (downProgram, u, k == 0 ? scene : targets.down (k - 1), targets.down (k));
        return;
    }
    // The largest up level is the bloom; the smallest up level is never drawn.
    const int k = bloomSteps - 1 - step;
    // The first up step has no up level to read, so it starts from the last down level. The last
    // step, bloomSteps - 1, gives k = 0 and fills up (0), which the composite reads.
    const RenderTarget& source = k == bloomLevels - 2 ? targets.down (bloomLevels - 1) : targets.up (k + 1);
    doubleAdding (upProgram, u, source, targets.down (k), targets.up (k));
}

} // namespace

void drawBloom (GLuint downProgram, GLuint upProgram, UniformCache& u, const RenderTargets& targets,
                const RenderTarget& scene, Rows steps) noexcept
{
    // The range is half open: first 2 with count 3 draws steps 2, 3 and 4, and a count of 0 draws
    // nothing.
    for (int step = steps.first; step < steps.first + steps.count; ++step)
        drawStep (downProgram, upProgram, u, targets, scene, step);
}

} // namespace lumeth::gl
