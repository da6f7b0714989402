/*
 * Splits one paced picture into numbered parts: scene bands first, then bloom runs, then composite
 * bands. Bands and runs share the same edge arithmetic, so neighbours meet without gap or overlap.
 */
#include "PictureParts.h"

#include <algorithm>

namespace lumeth::gl
{

Rows bandRows (int height, int band, int bands) noexcept
{
    bands = std::max (1, bands);
    // Ten rows in three bands have edges 0, 3, 6 and 10, so 3, 3 and 4 rows; the product is 64-bit
    // so it cannot overflow int.
    const auto edge = [height, bands] (int b) { return (int) ((long long) height * b / bands); };
    return { edge (band), edge (band + 1) - edge (band) };
}

int bandsOf (PixelSize picture, int bandPixels) noexcept
{
    const long long pixels = (long long) picture.width * picture.height;
    const long long bands = (pixels + bandPixels - 1) / bandPixels;
    return (int) std::clamp (bands, 1LL, (long long) std::max (1, picture.height));
}

Rows bloomRun (int run) noexcept
{
    // The 11 passes split into runs of 3, 4 and 4.
    return bandRows (bloomSteps, run, bloomRuns);
}

PictureParts::PictureParts (PixelSize picture, PixelSize scene) noexcept
    : sceneBands (bandsOf (scene, sceneBandPixels)), compositeBands (bandsOf (picture, compositeBandPixels))
{
}

PicturePart PictureParts::operator[] (int part) const noexcept
{
    using Kind = PicturePart::Kind;
    if (part < sceneBands)
        return { Kind::scene, part, sceneBands };
    part -= sceneBands;
    if (part < bloomRuns)
        return { Kind::bloom, part, bloomRuns };
    return { Kind::composite, std::min (part - bloomRuns, compositeBands - 1), compositeBands };
}

} // namespace lumeth::gl
