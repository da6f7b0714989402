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
// software rasteriser keeps its threads busy while it draws: there a new
// picture waits until the last one's cost averages at most coreBudget cores.
// A paced picture is drawn in parts, one part a frame; frames in between show
// the held picture again.
//
// A picture's cost is the CPU time the process used from its first frame's
// start until its last part's drawing was measured, so time its threads
// spent waiting for a core (a busy machine) or not running at all (a stopped
// process) is not counted. It is at most what its parts' wall time (as the
// picture measures it, see PartTimer) on every rasteriser thread could have
// used. The next picture waits for the mean cost of the newest pictures
// (this one and the two before), each counted at most twice the lowest of
// them: the same picture costs a tenth more or less from one drawing to the
// next, and the mean keeps the intervals even while the cores it uses over
// a few pictures stay within the budget; work the rest of the process did
// meanwhile (a message thread busy at start-up) holds each of the next
// pictures back by a third of an ordinary interval at the most. The message
// thread asks for a frame on every tick while a picture is in parts or its
// last part's cost is still to come, and on the first tick a new one is due.
class FramePacer
{
public:
    static constexpr double coreBudget = 1.25;
    static constexpr double shortestInterval = 1.0 / 60.0;
    static constexpr int recentPictures = 3;
    static constexpr double mostOverLowest = 2.0;

    // Render thread, when the context is created.
    void useSoftwareRate (int rasterThreads) noexcept;
    // Render thread, when the context closes: the next context starts afresh.
    void reset() noexcept;

    bool paced() const noexcept { return software.load(); }

    // Render thread: true once a new picture may begin.
    bool pictureDue (double nowSeconds) const noexcept;
    // Render thread, after a part of a picture was drawn in a frame that
    // started at this time; with the first part, the process's CPU seconds
    // at that start (processCpuSeconds), else anything.
    void partDrawn (double frameStartSeconds, bool firstPart, bool lastPart, double cpuSeconds) noexcept;
    // Render thread: true while the next measure is the picture's last.
    bool lastMeasureDue() const noexcept { return lastPartDrawn; }
    // Render thread: what the part drawn last took in wall time, once known;
    // with the picture's last part, the process's CPU seconds now, else
    // anything.
    void partMeasured (double seconds, double cpuSeconds) noexcept;

    // Message thread: true while a frame should be asked for. Never true
    // unless paced.
    bool wantsFrame (double nowSeconds) const noexcept;

    // Seconds from one picture's start to the next after one whose counted
    // cost was this many CPU seconds.
    static double intervalAfter (double costSeconds) noexcept;

private:
    double recentCost() const noexcept;   // what the newest pictures' costs count for; at least one

    std::atomic<bool> software { false };
    std::atomic<bool> busy { false };          // a picture in parts, or its last part unmeasured
    std::atomic<double> nextPictureAt { 0.0 };
    // render thread only
    double threads = 1.0;
    double pictureStart = 0.0, cpuStart = 0.0, wallCost = 0.0;
    bool lastPartDrawn = false;
    double recent[recentPictures] {};   // the newest pictures' costs, the newest at recentCount - 1 mod the size
    int recentCount = 0;
};

} // namespace lumeth::gl
