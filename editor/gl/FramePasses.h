#pragma once

#include "DisplayAnalysis.h"
#include "GlassPacking.h"
#include "PictureParts.h"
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

// The rays into `write`, fed back from `previous`; only its rows when they
// are given, each pixel as the whole pass has it.
void drawScene (GLuint program, UniformCache&, const FrameValues&, const DisplayAnalysis&,
                const RenderTarget& write, const RenderTarget& previous, Rows rows = {}) noexcept;

// Six halvings of the scene, then five doublings each adding its down level:
// bloomSteps passes, the halvings first; only passes steps.first ..
// steps.first + steps.count - 1 when they are given.
void drawBloom (GLuint downProgram, GLuint upProgram, UniformCache&,
                const RenderTargets&, const RenderTarget& scene, Rows steps = { 0, bloomSteps }) noexcept;

// Draws only `rows` of what follows while it lives, when there are any.
class ScissoredRows
{
public:
    ScissoredRows (int width, Rows rows) noexcept;
    ~ScissoredRows();
    ScissoredRows (const ScissoredRows&) = delete;
    ScissoredRows& operator= (const ScissoredRows&) = delete;

private:
    bool on;
};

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
