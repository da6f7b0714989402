/*
 * Works out the pixel sizes of the scene and bloom targets and the place of the case, all from the
 * ratio of picture width to design width.
 */
#include "PictureSizes.h"

#include <algorithm>
#include <cmath>

namespace lumeth::gl
{
namespace
{
// The key-off case, whatever the key mode: the scene does not change size
// while the case animates.
constexpr float sceneCaseWidth = 720.48f;
constexpr float sceneCaseHeight = 319.2f;
constexpr float sceneShare = 0.75f;
constexpr int smallestScene = 4;
constexpr int smallestLevel = 2;

int roundHalfEven (float x) noexcept { return (int) std::nearbyint (x); }
} // namespace

float pixelsPerUnit (int pictureWidth, float designWidth) noexcept
{
    // The floor of 1 keeps a zero or negative design width from dividing by zero or turning the
    // scale negative.
    return (float) pictureWidth / std::max (designWidth, 1.0f);
}

PixelSize sceneTargetSize (int pictureWidth, float designWidth) noexcept
{
    const float m = pixelsPerUnit (pictureWidth, designWidth);
    // At m = 1 this is 540.36 x 239.4, rounded to 540 x 239.
    return { std::max (roundHalfEven (m * sceneCaseWidth * sceneShare), smallestScene),
             std::max (roundHalfEven (m * sceneCaseHeight * sceneShare), smallestScene) };
}

std::array<PixelSize, bloomLevels> bloomLevelSizes (PixelSize scene) noexcept
{
    std::array<PixelSize, bloomLevels> levels;
    PixelSize above = scene;
    for (auto& level : levels)
    {
        // 540 x 239 gives 270 x 119, 135 x 59, 67 x 29, 33 x 14, 16 x 7 and 8 x 3.
        level = { std::max (above.width / 2, smallestLevel), std::max (above.height / 2, smallestLevel) };
        above = level;
    }
    return levels;
}

PixelRect casePixels (const SceneFrame& frame, float m) noexcept
{
    const float* c = frame.caseRect;
    // c is x, top, width, height with y downwards. With a design height of 400, top 50 and height
    // 100, the bottom edge lies 400 - 50 - 100 = 250 units up.
    return { c[0] * m, (frame.designHeight - c[1] - c[3]) * m, c[2] * m, c[3] * m };
}

} // namespace lumeth::gl
