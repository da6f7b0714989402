#pragma once

#include <juce_opengl/juce_opengl.h>

namespace lumeth::gl
{

// How long a paced part took the driver, from its frame's start until the
// rasteriser had worked it out, measured without waiting for it: the part is
// flushed and a timestamp query put after it, which the next frame reads
// (the buffer swap in between waited for the part). JUCE holds the host's
// message thread through a paced frame, so waiting there would hold it too.
// Without timer queries (before OpenGL 3.3) the part is waited for instead.
// Render thread only, in a current context.
class PartTimer
{
public:
    PartTimer() = default;
    ~PartTimer() = default;   // touches no GL: release() runs on the render thread first
    PartTimer (const PartTimer&) = delete;
    PartTimer& operator= (const PartTimer&) = delete;

    // At a paced frame's start; wallSeconds is the clock the caller uses.
    void frameStarted (double wallSeconds);
    // After the frame's part was drawn: flushes it and marks its end.
    void partDrawn();
    // True once, with the seconds the last marked part took, when its end
    // can be read without waiting: from the next frame's start.
    bool measured (double& seconds);

    void release() noexcept;

private:
    GLuint query = 0;
    bool queries = false, checked = false;
    bool pending = false, ready = false;
    GLint64 startTicks = 0;       // the driver's clock, nanoseconds
    double startWall = 0.0, result = 0.0;
};

} // namespace lumeth::gl
