#pragma once

#include "SceneFrame.h"

#include <array>

namespace lumeth::gl
{

struct PixelSize
{
    int width = 0;
    int height = 0;

    bool operator== (const PixelSize& o) const noexcept { return width == o.width && height == o.height; }
    bool operator!= (const PixelSize& o) const noexcept { return ! operator== (o); }
};

// The case rectangle in pixels with the GL origin at the bottom left.
struct PixelRect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

constexpr int bloomLevels = 6;

// Pixels per design unit of a picture this wide.
float pixelsPerUnit (int pictureWidth, float designWidth) noexcept;

// The scene targets: three quarters of the key-off case (720.48 x 319.2 design
// units) in pixels, rounded half to even, at least 4 x 4.
PixelSize sceneTargetSize (int pictureWidth, float designWidth) noexcept;

// The bloom chain below a scene of this size: each level half the one above,
// rounded down, never below 2 pixels.
std::array<PixelSize, bloomLevels> bloomLevelSizes (PixelSize scene) noexcept;

// The frame's case rectangle in pixels, y turned to the GL origin.
PixelRect casePixels (const SceneFrame& frame, float pixelsPerUnit) noexcept;

} // namespace lumeth::gl
