#include "Picture.h"

#include "Diagnostics.h"
#include "FramePasses.h"
#include "PictureLog.h"
#include "PictureSnapshot.h"
#include "ui/Clock.h"

namespace lumeth::gl
{
using namespace juce::gl;

namespace
{
// The picture fills the framebuffer JUCE set up for this frame: its viewport
// is the stage's area in real pixels, whatever transform put it there.
PixelSize framebufferSize() noexcept
{
    GLint viewport[4] {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    return { juce::jmax (1, (int) viewport[2]), juce::jmax (1, (int) viewport[3]) };
}
} // namespace

Picture::Picture (PictureSources s, ShaderSources shaders)
    : sources (std::move (s)), shaderSources (std::move (shaders))
{
}

Picture::~Picture() = default;

double Picture::now() const
{
    return sources.clock ? sources.clock() : ui::nowSeconds();
}

void Picture::contextCreated (juce::OpenGLContext& context)
{
    // The readers keep their first answer; asking now keeps the first frame
    // free of their start-up work.
    (void) isDemoMode();
    (void) snapPath();
    (void) snapAtSeconds();

    logContextCreated();
    const double started = juce::Time::getMillisecondCounterHiRes();
    const juce::String errors = programs.build (context, shaderSources);
    quad.create();
    uniforms.clear();
    logShaders (programs.ready(), juce::Time::getMillisecondCounterHiRes() - started, errors);
    clock.restart (now());

    if (errors.isNotEmpty() && sources.postError)
        sources.postError (errors);
}

void Picture::render (juce::OpenGLContext&)
{
    GLint output = 0;
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &output);
    const PixelSize picture = framebufferSize();

    if (! programs.ready())
    {
        clearPicture (picture);
        return;
    }
    drawFrame ((GLuint) output, picture);

    bindTexture (3, 0);
    bindTexture (2, 0);
    bindTexture (1, 0);
    bindTexture (0, 0);
    glBindVertexArray (0);
    glUseProgram (0);
}

void Picture::drawFrame (GLuint output, PixelSize picture)
{
    {
        const juce::SpinLock::ScopedLockType lock (sources.sceneLock);
        frame = sources.sharedScene;
    }
    const float m = pixelsPerUnit (picture.width, frame.designWidth);
    const auto step = clock.advance (now());

    FrameValues values;
    values.picture = picture;
    values.T = step.T;
    values.heat = sources.heat.load() * sources.mix.load();
    values.density = sources.density.load();
    values.tone = toneLook (sources.tone.load());
    values.visibleRays = 8.0f + 44.0f * values.density;

    analysis.advance (step.dt, values.visibleRays, sources.bandLevels, sources.fieldCurve);
    values.level = analysis.overallLevel();

    juce::String targetError;
    if (! targets.ensure (sceneTargetSize (picture.width, frame.designWidth), targetError))
    {
        if (targetError.isNotEmpty() && sources.postError)
            sources.postError (targetError);
        clearPicture (picture);
        return;
    }

    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_STENCIL_TEST);
    quad.bind();

    const RenderTarget& previous = targets.scene (newestScene);
    newestScene = 1 - newestScene;
    const RenderTarget& scene = targets.scene (newestScene);
    drawScene (programs.sceneId(), uniforms, values, analysis, scene, previous);
    drawBloom (programs.downId(), programs.upId(), uniforms, targets, scene);

    if (fadeStart < 0.0)
        fadeStart = step.elapsed;
    packGlass (frame, m, picture.width, glass);
    drawComposite (programs.compositeId(), uniforms, values, targets,
                   { frame, glass, casePixels (frame, m), scene, output, fadeInWeight ((float) (step.elapsed - fadeStart)) });

    sources.frameDrawn.exchange (true);
    countFrame (picture, targets.hdr());
    if (claimSnapshot ((float) step.elapsed))
        takeSnapshot (output, picture);
}

void Picture::closing (juce::OpenGLContext&)
{
    targets.release();
    programs.release();
    quad.release();
    fadeStart = -1.0;
}

} // namespace lumeth::gl
