#pragma once

#include <atomic>

namespace lumeth::gl
{

// True when the driver's renderer string names a software rasteriser
// (llvmpipe, softpipe, swrast): no GPU draws the picture, the cores do.
bool isSoftwareRenderer (const char* rendererName) noexcept;

// How many threads the software rasteriser runs: its LP_NUM_THREADS when set,
// else one per logical core. Reads the environment: call at start-up.
int softwareRasterThreads() noexcept;

// When a new picture is drawn. Until useSoftwareRate, every frame JUCE asks
// for draws one, so on a GPU the frames follow the display's refresh. A
// software rasteriser keeps all its threads busy while it draws: there a new
// picture waits until the last one's cost, spread over those threads,
// averages at most coreBudget cores. A paced picture is drawn in parts, one
// part a frame; frames in between show the held picture again.
//
// A part's cost is the wall time of its frame's drawing, from the frame's
// start until the rasteriser had worked it out, as the picture measures it
// (see PartTimer); the wait for the next tick is not counted. The message
// thread asks for a frame on every tick while a picture is in parts or its
// last part's cost is still to come, and on the first tick a new one is due.
class FramePacer
{
public:
    static constexpr double coreBudget = 1.25;
    static constexpr double shortestInterval = 1.0 / 60.0;

    // Render thread, when the context is created.
    void useSoftwareRate (int rasterThreads) noexcept;
    // Render thread, when the context closes: the next context starts afresh.
    void reset() noexcept;

    bool paced() const noexcept { return software.load(); }

    // Render thread: true once a new picture may begin.
    bool pictureDue (double nowSeconds) const noexcept;
    // Render thread, after a part of a picture was drawn in a frame that
    // started at this time.
    void partDrawn (double frameStartSeconds, bool firstPart, bool lastPart) noexcept;
    // Render thread: what the part drawn last cost, once it is known.
    void partMeasured (double seconds) noexcept;

    // Message thread: true while a frame should be asked for. Never true
    // unless paced.
    bool wantsFrame (double nowSeconds) const noexcept;

    // Seconds from one picture's start to the next after one that cost this long.
    double intervalAfter (double costSeconds) const noexcept;

private:
    std::atomic<bool> software { false };
    std::atomic<bool> busy { false };          // a picture in parts, or its last part unmeasured
    std::atomic<double> nextPictureAt { 0.0 };
    // render thread only
    double threads = 1.0;
    double pictureStart = 0.0, cost = 0.0;
    bool lastPartDrawn = false;
};

} // namespace lumeth::gl
