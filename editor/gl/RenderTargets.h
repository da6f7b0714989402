#pragma once

#include "PictureSizes.h"

#include <juce_opengl/juce_opengl.h>

namespace lumeth::gl
{

// One colour texture with its framebuffer.
struct RenderTarget
{
    GLuint textureId = 0;       // 0 = none
    GLuint framebufferId = 0;   // 0 = none
    int width = 0;
    int height = 0;
};

// A texture of this size and format (linear or nearest filtering, clamped
// at its edges) with a framebuffer that draws into it, left bound. None
// (both ids 0) when the driver finds that framebuffer incomplete; then
// `status` says why.
RenderTarget makeTarget (PixelSize, GLenum internalFormat, GLenum type, GLint filter, GLenum& status);
void removeTarget (RenderTarget&) noexcept;

// The picture's off-screen targets: the scene's ping-pong pair and the six
// down and six up levels of the bloom chain. 16-bit float channels while the
// driver accepts such a framebuffer, 8-bit for good after the first refusal.
class RenderTargets
{
public:
    RenderTargets() = default;
    ~RenderTargets() = default;   // touches no GL: release() runs on the render thread first
    RenderTargets (const RenderTargets&) = delete;
    RenderTargets& operator= (const RenderTargets&) = delete;

    // (Re)makes all targets when the scene size differs from the last one.
    // False while the targets for this size could not be made; the time it
    // fails, the reason is appended to error (a later call with the same size
    // fails quietly, a new size tries again).
    bool ensure (PixelSize scene, juce::String& error);

    // Deletes every target and forgets the size.
    void release() noexcept;

    bool hdr() const noexcept { return hdrTargets; }
    PixelSize sceneSize() const noexcept { return size; }
    int remakes() const noexcept { return madeSets; }   // sets made so far

    const RenderTarget& scene (int i) const noexcept { return sceneTargets[i]; }
    const RenderTarget& down (int k) const noexcept { return downTargets[k]; }
    const RenderTarget& up (int k) const noexcept { return upTargets[k]; }

private:
    bool make (RenderTarget&, PixelSize, juce::String& error);

    RenderTarget sceneTargets[2];
    RenderTarget downTargets[bloomLevels];
    RenderTarget upTargets[bloomLevels];
    PixelSize size;
    bool ready = false;
    bool hdrTargets = true;
    int madeSets = 0;
};

} // namespace lumeth::gl
