#include "HeldPicture.h"

namespace lumeth::gl
{
using namespace juce::gl;

GLuint HeldPicture::target (PixelSize picture)
{
    if (picture == size && (held.framebufferId != 0 || refused))
        return held.framebufferId;

    release();
    size = picture;
    glGenTextures (1, &held.textureId);
    glBindTexture (GL_TEXTURE_2D, held.textureId);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture (GL_TEXTURE_2D, 0);
    glGenFramebuffers (1, &held.framebufferId);
    glBindFramebuffer (GL_FRAMEBUFFER, held.framebufferId);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, held.textureId, 0);
    held.width = picture.width;
    held.height = picture.height;
    glGenVertexArrays (1, &vertexArray);

    if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        release();
        size = picture;
        refused = true;   // not again at this size
    }
    return held.framebufferId;
}

void HeldPicture::showIn (juce::OpenGLContext& context, GLuint framebuffer, PixelSize picture) const
{
    // A draw, not a blit: a software rasteriser does a blit on the calling
    // thread, waiting there for the picture to be finished. The picture is
    // opaque, so the copy's blending (one, one minus source alpha) writes its
    // pixels unchanged, nearest texels at the same size.
    glBindFramebuffer (GL_FRAMEBUFFER, framebuffer);
    glViewport (0, 0, picture.width, picture.height);
    glBindVertexArray (vertexArray);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, held.textureId);
    const juce::Rectangle<int> area (picture.width, picture.height);
    context.copyTexture (area, area, picture.width, picture.height, false);
    glDisable (GL_BLEND);
    glBindTexture (GL_TEXTURE_2D, 0);
    glBindVertexArray (0);
}

void HeldPicture::release() noexcept
{
    if (held.framebufferId != 0)
        glDeleteFramebuffers (1, &held.framebufferId);
    if (held.textureId != 0)
        glDeleteTextures (1, &held.textureId);
    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);
    vertexArray = 0;
    held = {};
    size = {};
    hasPicture = false;
    refused = false;
}

} // namespace lumeth::gl
