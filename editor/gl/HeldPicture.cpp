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
    GLenum status = 0;
    held = makeTarget (picture, GL_RGBA8, GL_UNSIGNED_BYTE, GL_NEAREST, status);
    if (held.framebufferId == 0)
    {
        refused = true;   // not again at this size
        return 0;
    }
    glGenVertexArrays (1, &vertexArray);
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
    removeTarget (held);
    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);
    vertexArray = 0;
    size = {};
    hasPicture = false;
    refused = false;
}

} // namespace lumeth::gl
