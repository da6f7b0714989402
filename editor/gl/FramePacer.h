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
// A part's cost is the time from its frame's start to the next frame's: the
// rasteriser finishes a frame's drawing at its buffer swap, after the part's
// own calls, so only the next frame sees its end. The message thread asks for
// a frame on every tick while a picture is in parts or its last part is yet
// to be measured, and on the first tick it is due.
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

    // Render thread, at the start of every paced frame: ends the measure of
    // the part drawn in the frame before.
    void frameStarted (double nowSeconds) noexcept;
    // Render thread: true once a new picture may begin.
    bool pictureDue (double nowSeconds) const noexcept;
    // Render thread, after drawing a part of a picture in a frame that
    // started at this time.
    void stageDrawn (double frameStartSeconds, bool firstPart, bool lastPart) noexcept;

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
    double pictureStart = 0.0, partStart = -1.0, cost = 0.0;
    bool lastPartDrawn = false;
};

} // namespace lumeth::gl
