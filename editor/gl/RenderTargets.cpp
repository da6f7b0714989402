/*
 * Owns the off-screen textures and framebuffers, and remakes the whole set when the scene size
 * changes. ensure runs each frame and costs one comparison while the size holds; make builds a
 * single target and settles between float and 8-bit channels. release forgets the size but not the
 * channel choice, so a refused float format is not asked for again.
 */
#include "RenderTargets.h"

namespace lumeth::gl
{
using namespace juce::gl;

bool RenderTargets::ensure (PixelSize scene, juce::String& error)
{
    // Also answers for a size that failed before: ready is then false and no new attempt is made.
    if (scene == size)
        return ready;

    // release() resets size, so the new one is stored after it.
    release();
    size = scene;
    ++madeSets;

    const auto levels = bloomLevelSizes (scene);
    // The chain stops at the first target that fails; the cleanup below then deletes those already
    // made.
    ready = make (sceneTargets[0], scene, error) && make (sceneTargets[1], scene, error);
    for (int k = 0; ready && k < bloomLevels; ++k)
        ready = make (downTargets[k], levels[(size_t) k], error) && make (upTargets[k], levels[(size_t) k], error);

    if (! ready)
    {
        const PixelSize failed = size;
        release();
        size = failed;   // not again at this size
    }
    return ready;
}

bool RenderTargets::make (RenderTarget& target, PixelSize s, juce::String& error)
{
    // Runs twice at most: a refused float target clears hdrTargets, and the 8-bit attempt returns
    // either way.
    for (;;)
    {
        GLuint texture = 0, framebuffer = 0;
        glGenTextures (1, &texture);
        glBindTexture (GL_TEXTURE_2D, texture);
        if (hdrTargets)
            glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA16F, s.width, s.height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        else
            glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, s.width, s.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glGenFramebuffers (1, &framebuffer);
        glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Stored before the check so that remove() can delete both objects if the framebuffer is
        // refused.
        target = { texture, framebuffer, s.width, s.height };

        const GLenum status = glCheckFramebufferStatus (GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE)
        {
            // New texture storage has undefined contents, and the first scene pass reads the other
            // target of the pair as its previous frame.
            glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            return true;
        }

        remove (target);
        if (! hdrTargets)
        {
            // Nothing left to fall back to: drawing into it would show nothing.
            error << "targets: " << s.width << "x" << s.height << " 8-bit framebuffer not complete (status 0x"
                  << juce::String::toHexString ((int) status) << ")\n";
            return false;
        }
        hdrTargets = false;
    }
}

void RenderTargets::remove (RenderTarget& target) noexcept
{
    if (target.framebufferId != 0)
        glDeleteFramebuffers (1, &target.framebufferId);
    if (target.textureId != 0)
        glDeleteTextures (1, &target.textureId);
    target = {};
}

void RenderTargets::release() noexcept
{
    for (auto& t : sceneTargets)
        remove (t);
    for (int k = 0; k < bloomLevels; ++k)
    {
        remove (downTargets[k]);
        remove (upTargets[k]);
    }
    size = {};
    ready = false;
}

} // namespace lumeth::gl
