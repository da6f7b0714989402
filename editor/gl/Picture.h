#pragma once

#include "DisplayAnalysis.h"
#include "FramePasses.h"
#include "FramePacer.h"
#include "GlassPacking.h"
#include "HeldPicture.h"
#include "PartTimer.h"
#include "PictureClock.h"
#include "ProgramSet.h"
#include "Quad.h"
#include "RenderTargets.h"
#include "SceneFrame.h"
#include "ShaderSources.h"
#include "UniformCache.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>

namespace lumeth::gl
{

// Everything the render thread reads from the editor and the processor.
struct PictureSources
{
    juce::SpinLock& sceneLock;                     // guards sharedScene
    const lumeth::SceneFrame& sharedScene;         // copied whole under sceneLock each frame
    std::atomic<bool>& frameDrawn;                 // set after the first finished picture
    const std::atomic<float>& heat;
    const std::atomic<float>& mix;
    const std::atomic<float>& density;
    const std::atomic<float>& tone;                // raw plain parameter values
    const std::array<std::atomic<float>, 64>& bandLevels;
    const std::array<std::atomic<float>, 96>& fieldCurve;
    std::function<void (const juce::String&)> postError;   // start-up error text; called on the render thread
    std::function<double()> clock {};              // seconds; empty: the system clock
};

// The editor's OpenGL picture: scene, bloom and glass composite. The editor
// holds one and forwards its OpenGLRenderer calls to it; all three run on
// the render thread.
class Picture
{
public:
    explicit Picture (PictureSources, ShaderSources shaders = embeddedShaderSources());
    ~Picture();

    void contextCreated (juce::OpenGLContext&);   // from newOpenGLContextCreated
    void render (juce::OpenGLContext&);           // from renderOpenGL
    void closing (juce::OpenGLContext&);          // from openGLContextClosing

    // When new pictures are drawn; the editor paces them on a software
    // rasteriser. Its calls say which thread may make them.
    FramePacer& pacing() noexcept { return pacer; }

    Picture (const Picture&) = delete;
    Picture& operator= (const Picture&) = delete;

private:
    void drawFrame (GLuint outputFramebuffer, PixelSize picture);
    double now() const;
    void drawPaced (juce::OpenGLContext&, GLuint outputFramebuffer, PixelSize picture);
    // Takes this picture's inputs and targets; false when there are no
    // targets to draw in. Then the scene, the bloom and the composite, whole
    // or (paced) band by band and run by run.
    bool startPicture (PixelSize picture);
    void drawSceneRows (Rows rows = {});
    void bloomPicture (Rows steps = { 0, bloomSteps });
    // The composite whole, or band `band` of `bands`; the picture is finished
    // with its last band.
    void finishPicture (GLuint outputFramebuffer, int band = 0, int bands = 1);
    // Draws one paced part; true when it was the picture's last.
    bool drawPart (PicturePart, GLuint into);
    void takePartMeasure();   // tells the pacer what the last part cost, once known

    PictureSources sources;
    ShaderSources shaderSources;

    ProgramSet programs;
    Quad quad;
    UniformCache uniforms;
    RenderTargets targets;
    DisplayAnalysis analysis;
    PictureClock clock;
    int newestScene = 0;
    double fadeStart = -1.0;      // elapsed seconds of the first drawn picture, -1 before it
    double pictureElapsed = 0.0;  // elapsed seconds when this picture started
    SceneFrame frame;             // this picture's copy of the shared scene
    FrameValues values;           // and what its passes read
    float pixelsPerDesignUnit = 1.0f;
    GlassUniforms glass;
    FramePacer pacer;
    PartTimer partTimer;
    HeldPicture held[2];       // paced: the picture shown, and the next one
    int shownHeld = 0;
    PictureParts parts;        // paced: the parts of the picture being drawn
    int nextPart = -1;         // and the one the next frame draws; -1 none
};

} // namespace lumeth::gl
