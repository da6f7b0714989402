#include "FramePasses.h"

#include "ui/Palette.h"

#include <algorithm>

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

Rows bandRows (int height, int band, int bands) noexcept
{
    bands = std::max (1, bands);
    const auto edge = [height, bands] (int b) { return (int) ((long long) height * b / bands); };
    return { edge (band), edge (band + 1) - edge (band) };
}

int compositeBands (PixelSize picture) noexcept
{
    const long long pixels = (long long) picture.width * picture.height;
    const long long bands = (pixels + compositeBandPixels - 1) / compositeBandPixels;
    return (int) std::clamp (bands, 1LL, (long long) std::max (1, picture.height));
}

} // namespace lumeth::gl
