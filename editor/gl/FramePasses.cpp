/*
 * Sets the GL state that drawing a frame relies on: the plain clear, the common uniforms, texture
 * bindings and a scissor held for a scope.
 */
#include "FramePasses.h"

#include "ui/Palette.h"


namespace lumeth::gl
{
using namespace juce::gl;

void clearPicture (PixelSize picture) noexcept
{
    glViewport (0, 0, picture.width, picture.height);
    using ui::channelOf;
    glClearColor (channelOf (ui::backdropArgb, 16), channelOf (ui::backdropArgb, 8), channelOf (ui::backdropArgb, 0), 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
}

void setCommonUniforms (UniformCache& u, GLuint program, int width, int height, const FrameValues& f) noexcept
{
    // glUniform writes to the program in use, so `program` must be current or the locations would
    // belong to another one.
    glUniform2f (u.locate (program, "R"), (float) width, (float) height);
    glUniform1f (u.locate (program, "T"), f.T);
    glUniform1f (u.locate (program, "HEAT"), f.heat);
    glUniform1f (u.locate (program, "DENS"), f.density);
    glUniform1f (u.locate (program, "TONE"), (float) f.tone.code);
    glUniform1f (u.locate (program, "LVL"), f.level);
}

void bindTexture (int unit, GLuint texture) noexcept
{
    glActiveTexture ((GLenum) (GL_TEXTURE0 + unit));
    glBindTexture (GL_TEXTURE_2D, texture);
}

ScissoredRows::ScissoredRows (int width, Rows rows) noexcept : on (rows.count > 0)
{
    if (! on)
        return;
    glEnable (GL_SCISSOR_TEST);
    // Rows count upwards from the bottom edge, as GL's origin lies there.
    glScissor (0, rows.first, width, rows.count);
}

ScissoredRows::~ScissoredRows()
{
    // Switches the test off without restoring an earlier box, so these scopes must not nest.
    if (on)
        glDisable (GL_SCISSOR_TEST);
}

} // namespace lumeth::gl
