#pragma once

#include "DisplayAnalysis.h"
#include "GlassPacking.h"
#include "RenderTargets.h"
#include "ToneLook.h"
#include "UniformCache.h"

namespace lumeth::gl
{

// What every pass of one frame reads besides its own inputs.
struct FrameValues
{
    PixelSize picture;        // W x H
    float T = 0.0f;           // seconds since the context started
    float heat = 0.0f;        // heat times mix
    float density = 0.0f;
    ToneLook tone;
    float visibleRays = 8.0f; // NC
    float level = 0.0f;       // LVL
};

// The plain picture before the first frame or without programs.
void clearPicture (PixelSize picture) noexcept;

// R, T, HEAT, DENS, TONE and LVL on the program in use.
void setCommonUniforms (UniformCache&, GLuint program, int width, int height, const FrameValues&) noexcept;

// Texture unit `unit` active, `texture` bound to it.
void bindTexture (int unit, GLuint texture) noexcept;

// The rays into `write`, fed back from `previous`.
void drawScene (GLuint program, UniformCache&, const FrameValues&, const DisplayAnalysis&,
                const RenderTarget& write, const RenderTarget& previous) noexcept;

// Six halvings of the scene, then five doublings each adding its down level.
void drawBloom (GLuint downProgram, GLuint upProgram, UniformCache&,
                const RenderTargets&, const RenderTarget& scene) noexcept;

// Rows first .. first + count - 1 of a picture, counted from the bottom as GL does.
struct Rows
{
    int first = 0;
    int count = 0;
};

// Band `band` of `bands` horizontal bands that split `height` rows, from the
// bottom, the bands differing by at most one row.
Rows bandRows (int height, int band, int bands) noexcept;

// How many bands a composite drawn by a software rasteriser is split into,
// one band a frame: each about compositeBandPixels pixels, about 4 ms of a
// 15-thread rasteriser's time (a band's cost grows with its rows: about
// 0.25 us a pixel), short enough that an audio thread sharing its cores
// keeps a 5 ms block's deadline.
constexpr int compositeBandPixels = 16384;
int compositeBands (PixelSize picture) noexcept;

struct CompositeInputs
{
    const SceneFrame& frame;
    const GlassUniforms& glass;
    PixelRect casePx;
    const RenderTarget& scene;
    GLuint outputFramebuffer;
    float fade;                // weight of the picture over the clear colour, 0..1
    Rows rows {};              // the rows to draw; none: all of them
};

// The window picture into the output framebuffer (bound for reading too);
// only its rows when they are given, each pixel as the whole picture has it.
void drawComposite (GLuint program, UniformCache&, const FrameValues&, const RenderTargets&,
                    const CompositeInputs&) noexcept;

} // namespace lumeth::gl
