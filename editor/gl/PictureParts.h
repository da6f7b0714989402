#pragma once

#include "PictureSizes.h"

namespace lumeth::gl
{

// Rows first .. first + count - 1 of a picture, counted from the bottom as GL does.
struct Rows
{
    int first = 0;
    int count = 0;
};

// Band `band` of `bands` horizontal bands that split `height` rows, from the
// bottom, the bands differing by at most one row.
Rows bandRows (int height, int band, int bands) noexcept;

// How many bands of about `bandPixels` pixels split a picture this size:
// never more than its rows, at least one.
int bandsOf (PixelSize picture, int bandPixels) noexcept;

// A software rasteriser keeps all its threads on one framebuffer's drawing
// until it is done, and an audio thread sharing those cores may wait that
// long. So a paced picture is drawn in parts, one a frame, each a few
// milliseconds of the rasteriser's time, well under a 256-sample block's
// 5.3 ms at 48 kHz: the scene in bands, the bloom chain in a few runs of its
// passes, then the composite in bands. Measured on a 15-thread llvmpipe:
// scene bands of 65536 pixels took about 3 ms and composite bands of 16384
// about 5 ms, the bloom's eleven passes 0.5 to 2 ms each; with bands half
// that size an audio thread's slowest 256-sample block took about 3 ms,
// where it took 4 to 5 ms with the larger ones.
constexpr int sceneBandPixels = 32768;
constexpr int compositeBandPixels = 8192;
// The bloom chain's passes: every halving, then every doubling but the smallest.
constexpr int bloomSteps = 2 * bloomLevels - 1;
constexpr int bloomRuns = 3;

struct PicturePart
{
    enum class Kind { scene, bloom, composite };
    Kind kind = Kind::scene;
    int index = 0;   // band or run
    int of = 1;      // bands or runs of this kind
};

// The bloom passes run `run` of bloomRuns draws: passes first .. first + count - 1.
Rows bloomRun (int run) noexcept;

// The parts of one paced picture, in the order they are drawn.
class PictureParts
{
public:
    PictureParts() = default;
    PictureParts (PixelSize picture, PixelSize scene) noexcept;

    int count() const noexcept { return sceneBands + bloomRuns + compositeBands; }
    PicturePart operator[] (int part) const noexcept;

private:
    int sceneBands = 1, compositeBands = 1;
};

} // namespace lumeth::gl
