#pragma once

#include "EditorTestKit.h"

#include <atomic>
#include <functional>

namespace editortest
{

// The real editor, counting the frames its renderer is asked for. Hooks run
// on the render thread around each frame (n counts from 1).
class CountingEditor : public LumethEditor
{
public:
    using LumethEditor::LumethEditor;

    // The render thread calls the overrides below: it must stop before this
    // part of the object goes.
    ~CountingEditor() override { detachPicture(); }

    // Whether a picture was finished since the last call (takes the flag back).
    bool takeFrameDrawn() { return frameDrawnFlag().exchange (false); }

    void renderOpenGL() override
    {
        const int n = frames.load() + 1;
        if (beforeFrame)
            beforeFrame (n);
        LumethEditor::renderOpenGL();
        if (afterFrame)
            afterFrame (n);
        frames.store (n);
    }

    std::function<void (int)> beforeFrame, afterFrame;
    std::atomic<int> frames { 0 };
};

// Runs the message loop until the condition holds or the time is up. The
// limits are for safety only: llvmpipe frames are slow.
template <typename Condition>
bool pumpUntilFor (Condition done, double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        pumpMessages (10);
    return done();
}

} // namespace editortest
