/*
 * Runs a Picture in a real desktop window and lets a test wait for its frames. Once start()
 * attaches the context, the renderer callbacks and both hooks run on the render thread, while
 * waitFor() pumps messages on the calling thread. The two meet in the atomic `rendered`, so hooks
 * must be set before start().
 */
#include "GlHarness.h"

// The shared code is built without modal loops, so runDispatchLoopUntil is
// not there; this is the call it makes for each message.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

GlHarness::GlHarness (SceneInputs& inputs, Options options)
    : picture (inputs.sources(), std::move (options.shaders)), useStage (options.stageScale > 0.0f),
      paced (options.paced)
{
    window.setOpaque (true);
    window.setBounds (40, 40, options.width, options.height);
    if (useStage)
    {
        window.addAndMakeVisible (stage);
        stage.setBounds (0, 0, 760, 512);
        stage.setTransform (juce::AffineTransform::scale (options.stageScale));
    }
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setRenderer (this);
    context.setContinuousRepainting (true);
}

GlHarness::~GlHarness()
{
    // The picture is declared after the context and so destroyed before it: rendering has to end
    // here first.
    stop();
}

void GlHarness::start()
{
    window.addToDesktop (0);
    window.setVisible (true);
    context.attachTo (useStage ? stage : window);
}

void GlHarness::stop()
{
    context.detach();
    window.removeFromDesktop();
}

bool GlHarness::waitFor (const std::function<bool()>& test, double seconds)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    // The test comes before the clock, so it is tried once even with 0 seconds.
    while (! test())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

bool GlHarness::waitForFrames (int count, double seconds)
{
    return waitFor ([this, count] { return frames() >= count; }, seconds);
}

bool GlHarness::runOnce (const std::function<void (juce::OpenGLContext&)>& body, double seconds)
{
    SceneInputs inputs;
    GlHarness harness (inputs, { 200, 120, 0.0f });
    std::atomic<bool> done { false };
    harness.afterRender = [&] (int n, juce::OpenGLContext& context)
    {
        if (n != 2)
            return;
        body (context);
        // Set after the body, so whatever the body wrote is there for the waiting thread to read.
        done = true;
    };
    harness.start();
    const bool ran = waitFor ([&] { return done.load(); }, seconds);
    // `done` is destroyed before the harness, and the hook refers to it: no frame may run past
    // this point.
    harness.stop();
    return ran;
}

void GlHarness::newOpenGLContextCreated()
{
    picture.contextCreated (context);
    if (paced)
        picture.pacing().useSoftwareRate (1);
}
void GlHarness::openGLContextClosing() { picture.closing (context); }

void GlHarness::renderOpenGL()
{
    const int n = rendered.load() + 1;
    if (beforeRender)
        beforeRender (n);
    picture.render (context);
    if (afterRender)
        afterRender (n, context);
    // Stored after the hook, so waitForFrames (n) returns only when frame n's afterRender has
    // finished.
    rendered.store (n);
}
