#pragma once

#include <juce_opengl/juce_opengl.h>

namespace lumeth::gl
{

// The full-screen quad every pass draws: four corners in clip space as a
// triangle strip, attribute 0 ("a").
class Quad
{
public:
    void create() noexcept;
    void release() noexcept;
    void bind() const noexcept;

    // Viewport (0, 0, width, height), then the strip.
    static void draw (int width, int height) noexcept;

private:
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
};

} // namespace lumeth::gl
