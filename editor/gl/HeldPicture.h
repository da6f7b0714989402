#pragma once

#include "RenderTargets.h"

namespace lumeth::gl
{

// The last finished picture at the window's size, 8 bits a channel like the
// window's own framebuffer, for the frames that show it again instead of
// drawing a new one. Render thread only.
class HeldPicture
{
public:
    HeldPicture() = default;
    ~HeldPicture() = default;   // touches no GL: release() runs on the render thread first
    HeldPicture (const HeldPicture&) = delete;
    HeldPicture& operator= (const HeldPicture&) = delete;

    // A framebuffer of this size to draw the next picture into; 0 when the
    // driver refused one at this size. A new size drops what was held.
    GLuint target (PixelSize picture);

    // True once a picture was drawn into it; false again after a new size.
    bool filled() const noexcept { return hasPicture; }
    bool holds (PixelSize picture) const noexcept { return hasPicture && picture == size; }

    void markFilled() noexcept { hasPicture = true; }

    // Draws the held picture over the whole of a framebuffer this size:
    // pixel for pixel when the sizes agree, stretched otherwise.
    void showIn (juce::OpenGLContext&, GLuint framebuffer, PixelSize picture) const;

    void release() noexcept;

private:
    RenderTarget held;
    GLuint vertexArray = 0;   // the copy's own: it rewrites the attributes of the bound one
    PixelSize size;           // of the framebuffer made last
    bool hasPicture = false;
    bool refused = false;
};

} // namespace lumeth::gl
