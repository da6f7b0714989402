#pragma once

#include "SceneInputs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A window on the desktop with an OpenGL 3.2 context that repaints
// continuously and runs a Picture. With a stage scale the context sits on a
// 760 x 512 child scaled by it, as the editor's stage is.
class GlHarness : private juce::OpenGLRenderer
{
public:
    struct Options
    {
        int width = 988;
        int height = 666;
        float stageScale = 0.0f;                       // 0: the context sits on the window itself
        lumeth::gl::ShaderSources shaders = lumeth::gl::embeddedShaderSources();
        bool paced = false;   // drawn in parts as on a software rasteriser, whatever the driver, each
                              // picture soon after the last (weighed as if on one thread)
    };

    GlHarness (SceneInputs&, Options);
    ~GlHarness() override;

    void start();
    void stop();

    int frames() const noexcept { return rendered.load(); }

    // Runs the message loop until the test holds or the time is up.
    static bool waitFor (const std::function<bool()>& test, double seconds);
    bool waitForFrames (int count, double seconds);

    // Runs `body` once on the render thread, in the second frame of a small
    // window, with its context current; false when that did not happen in time.
    static bool runOnce (const std::function<void (juce::OpenGLContext&)>& body, double seconds = 120.0);

    // Render thread, around each Picture::render; n counts from 1.
    std::function<void (int n)> beforeRender;
    std::function<void (int n, juce::OpenGLContext&)> afterRender;

    juce::OpenGLContext context;

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    juce::Component window;
    juce::Component stage;
    lumeth::gl::Picture picture;
    bool useStage, paced;
    std::atomic<int> rendered { 0 };
};
