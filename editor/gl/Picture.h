#pragma once

#include "DisplayAnalysis.h"
#include "GlassPacking.h"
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

    Picture (const Picture&) = delete;
    Picture& operator= (const Picture&) = delete;

private:
    void drawFrame (GLuint outputFramebuffer, PixelSize picture);
    double now() const;

    PictureSources sources;
    ShaderSources shaderSources;

    ProgramSet programs;
    Quad quad;
    UniformCache uniforms;
    RenderTargets targets;
    DisplayAnalysis analysis;
    PictureClock clock;
    int newestScene = 0;
    double fadeStart = -1.0;   // elapsed seconds of the first drawn frame, -1 before it
    SceneFrame frame;          // this frame's copy of the shared scene
    GlassUniforms glass;
};

} // namespace lumeth::gl
