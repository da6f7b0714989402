/*
 * Makes, reuses and deletes the off-screen textures and framebuffers of the scene and bloom. A
 * call to ensure() with an unchanged size returns the stored result; a new size drops the whole
 * set and makes another. The first framebuffer refused in 16-bit float switches this object to
 * 8-bit, a choice that release() does not undo. These calls need a current GL context.
 */
#include "RenderTargets.h"

namespace lumeth::gl
{
using namespace juce::gl;

bool RenderTargets::ensure (PixelSize scene, juce::String& error)
{
    // This covers failure too: a size that failed before returns false here without touching GL or
    // adding to the error.
    if (scene == size)
        return ready;

    release();
    // Must follow release(), which resets the size.
    size = scene;
    ++madeSets;

    const auto levels = bloomLevelSizes (scene);
    // Short-circuiting stops at the first target that cannot be made.
    ready = make (sceneTargets[0], scene, error) && make (sceneTargets[1], scene, error);
    for (int k = 0; ready && k < bloomLevels; ++k)
        ready = make (downTargets[k], levels[(size_t) k], error) && make (upTargets[k], levels[(size_t) k], error);

    if (! ready)
    {
        // Kept aside because release() clears the size, and without it the next frame would try
        // the same failing size again.
        const PixelSize failed = size;
        release();
        size = failed;   // not again at this size
    }
    return ready;
}

RenderTarget makeTarget (PixelSize s, GLenum internalFormat, GLenum type, GLint filter, GLenum& status)
{
    RenderTarget target { 0, 0, s.width, s.height };
    glGenTextures (1, &target.textureId);
    glBindTexture (GL_TEXTURE_2D, target.textureId);
    // The null pointer allocates storage with undefined contents; make() clears it.
    glTexImage2D (GL_TEXTURE_2D, 0, (GLint) internalFormat, s.width, s.height, 0, GL_RGBA, type, nullptr);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);

    glGenFramebuffers (1, &target.framebufferId);
    glBindFramebuffer (GL_FRAMEBUFFER, target.framebufferId);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.textureId, 0);
    status = glCheckFramebufferStatus (GL_FRAMEBUFFER);
    // Deletes both objects and zeroes the ids, which is how the caller recognises failure.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        removeTarget (target);
    return target;
}

void removeTarget (RenderTarget& target) noexcept
{
    if (target.framebufferId != 0)
        glDeleteFramebuffers (1, &target.framebufferId);
    if (target.textureId != 0)
        glDeleteTextures (1, &target.textureId);
    target = {};
}

bool RenderTargets::make (RenderTarget& target, PixelSize s, juce::String& error)
{
    // Runs at most twice: a 16-bit refusal clears hdrTargets and retries in 8-bit, and an 8-bit
    // refusal returns.
    for (;;)
    {
        GLenum status = 0;
        target = hdrTargets ? makeTarget (s, GL_RGBA16F, GL_HALF_FLOAT, GL_LINEAR, status)
                            : makeTarget (s, GL_RGBA8, GL_UNSIGNED_BYTE, GL_LINEAR, status);
        if (target.framebufferId != 0)
        {
            // Relies on makeTarget() leaving the new framebuffer bound, so the clear reaches this
            // target.
            glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
            glClear (GL_COLOR_BUFFER_BIT);
            return true;
        }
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

void RenderTargets::release() noexcept
{
    for (auto& t : sceneTargets)
        removeTarget (t);
    for (int k = 0; k < bloomLevels; ++k)
    {
        removeTarget (downTargets[k]);
        removeTarget (upTargets[k]);
    }
    size = {};
    ready = false;
}

} // namespace lumeth::gl
