#include "Picture.h"

#include "Diagnostics.h"
#include "FramePasses.h"
#include "PictureLog.h"
#include "PictureSnapshot.h"
#include "ProcessCpu.h"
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

void Picture::render (juce::OpenGLContext& context)
{
    GLint output = 0;
    glGetIntegerv (GL_DRAW_FRAMEBUFFER_BINDING, &output);
    const PixelSize picture = framebufferSize();

    if (! programs.ready())
    {
        clearPicture (picture);
        return;
    }
    if (pacer.paced())
        drawPaced (context, (GLuint) output, picture);
    else
        drawFrame ((GLuint) output, picture);

    bindTexture (3, 0);
    bindTexture (2, 0);
    bindTexture (1, 0);
    bindTexture (0, 0);
    glBindVertexArray (0);
    glUseProgram (0);
}

// A paced picture is drawn in parts, one a frame (see PictureParts): the
// scene in bands, the bloom in runs of its passes, then the composite in
// bands into the held picture not on show; it shows from the frame after its
// last band. Each frame first shows the held picture, then draws its part,
// flushes it and binds the window's framebuffer again: the rasteriser works
// the part out while JUCE paints the widgets and at the buffer swap, a few
// milliseconds of its threads, and the next frame reads what it cost. A new
// size starts a picture at once and shows the old one stretched.
void Picture::drawPaced (juce::OpenGLContext& context, GLuint output, PixelSize picture)
{
    // The pacer weighs what the pictures cost, so it reads the wall clock.
    const double frameStart = ui::nowSeconds();
    partTimer.frameStarted (frameStart);
    takePartMeasure();
    HeldPicture& shown = held[shownHeld];
    HeldPicture& next = held[1 - shownHeld];

    const bool begin = nextPart < 0 && (pacer.pictureDue (frameStart) || ! shown.holds (picture));
    const bool composing = begin || (nextPart >= 0 && parts[nextPart].kind == PicturePart::Kind::composite);
    const GLuint into = composing ? next.target (begin ? picture : values.picture) : 0;
    if (begin && into == 0)
    {
        drawFrame (output, picture);   // no framebuffer of this size to hold it in
        return;
    }

    if (shown.filled())
        shown.showIn (context, output, picture);
    else
        clearPicture (picture);

    // The process's CPU time is read twice a picture: at its start and with
    // its last part's measure.
    const double cpuStart = begin ? processCpuSeconds() : 0.0;
    if (begin)
    {
        nextPart = startPicture (picture) ? 0 : -1;
        if (nextPart < 0)
        {
            pacer.partDrawn (frameStart, true, true, cpuStart);
            pacer.partMeasured (ui::nowSeconds() - frameStart, processCpuSeconds());
        }
        else
            parts = PictureParts (picture, targets.sceneSize());
    }
    if (nextPart >= 0)
    {
        const bool last = drawPart (parts[nextPart], into);
        partTimer.partDrawn();
        pacer.partDrawn (frameStart, begin, last, cpuStart);
        takePartMeasure();
        nextPart = last ? -1 : nextPart + 1;
    }
    glBindFramebuffer (GL_FRAMEBUFFER, output);
}

void Picture::takePartMeasure()
{
    double seconds = 0.0;
    if (partTimer.measured (seconds))
        pacer.partMeasured (seconds, pacer.lastMeasureDue() ? processCpuSeconds() : 0.0);
}

bool Picture::drawPart (PicturePart part, GLuint into)
{
    using Kind = PicturePart::Kind;
    switch (part.kind)
    {
        case Kind::scene:
            drawSceneRows (part.of > 1 ? bandRows (targets.scene (newestScene).height, part.index, part.of) : Rows {});
            return false;
        case Kind::bloom:
            bloomPicture (bloomRun (part.index));
            return false;
        case Kind::composite:
            break;
    }
    if (into == 0)
        return true;   // the held picture's framebuffer went: this picture is dropped
    finishPicture (into, part.index, part.of);
    if (part.index + 1 < part.of)
        return false;
    HeldPicture& finished = held[1 - shownHeld];
    finished.markFilled();
    shownHeld = 1 - shownHeld;
    return true;
}

void Picture::drawFrame (GLuint output, PixelSize picture)
{
    if (! startPicture (picture))
        return;
    drawSceneRows();
    bloomPicture();
    finishPicture (output);
}

namespace
{
void plainDrawingState (const Quad& quad) noexcept
{
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_SCISSOR_TEST);
    glDisable (GL_STENCIL_TEST);
    quad.bind();
}
} // namespace

bool Picture::startPicture (PixelSize picture)
{
    {
        const juce::SpinLock::ScopedLockType lock (sources.sceneLock);
        frame = sources.sharedScene;
    }
    pixelsPerDesignUnit = pixelsPerUnit (picture.width, frame.designWidth);
    const auto step = clock.advance (now());
    pictureElapsed = step.elapsed;

    values = {};
    values.picture = picture;
    values.T = step.T;
    values.heat = sources.heat.load() * sources.mix.load();
    values.density = sources.density.load();
    values.tone = toneLook (sources.tone.load());
    values.visibleRays = 8.0f + 44.0f * values.density;

    // A paced picture stands for the frames not drawn since the last one: the
    // analysis eases through them in frame steps, so it follows the sound as
    // at the display's rate. Beyond a second it has settled anyway.
    if (pacer.paced())
        for (float rest = std::min (step.sincePrevious, 1.0f) - step.dt; rest > 0.0f; rest -= longestFrameStep)
            analysis.advance (std::min (rest, longestFrameStep), values.visibleRays, sources.bandLevels,
                              sources.fieldCurve);
    analysis.advance (step.dt, values.visibleRays, sources.bandLevels, sources.fieldCurve);
    values.level = analysis.overallLevel();

    juce::String targetError;
    if (! targets.ensure (sceneTargetSize (picture.width, frame.designWidth), targetError))
    {
        if (targetError.isNotEmpty() && sources.postError)
            sources.postError (targetError);
        clearPicture (picture);
        return false;
    }

    newestScene = 1 - newestScene;
    return true;
}

void Picture::drawSceneRows (Rows rows)
{
    plainDrawingState (quad);
    drawScene (programs.sceneId(), uniforms, values, analysis, targets.scene (newestScene),
               targets.scene (1 - newestScene), rows);
}

void Picture::bloomPicture (Rows steps)
{
    plainDrawingState (quad);
    drawBloom (programs.downId(), programs.upId(), uniforms, targets, targets.scene (newestScene), steps);
}

void Picture::finishPicture (GLuint output, int band, int bands)
{
    plainDrawingState (quad);
    const PixelSize picture = values.picture;
    const float m = pixelsPerDesignUnit;
    if (band == 0)
    {
        if (fadeStart < 0.0)
            fadeStart = pictureElapsed;
        packGlass (frame, m, picture.width, glass);
    }
    drawComposite (programs.compositeId(), uniforms, values, targets,
                   { frame, glass, casePixels (frame, m), targets.scene (newestScene), output,
                     fadeInWeight ((float) (pictureElapsed - fadeStart)),
                     bands > 1 ? bandRows (picture.height, band, bands) : Rows {} });
    if (band + 1 < bands)
        return;

    sources.frameDrawn.exchange (true);
    countFrame (picture, targets.hdr());
    if (claimSnapshot ((float) pictureElapsed))
        takeSnapshot (output, picture);
}

void Picture::closing (juce::OpenGLContext&)
{
    targets.release();
    held[0].release();
    held[1].release();
    partTimer.release();
    shownHeld = 0;
    nextPart = -1;
    pacer.reset();
    programs.release();
    quad.release();
    fadeStart = -1.0;
}

} // namespace lumeth::gl
