/*
 * Spaces pictures on a software rasteriser by what the newest ones cost. partDrawn opens a picture
 * and partMeasured adds up its parts; the measure after the last part sets nextPictureAt, which
 * pictureDue and wantsFrame compare with the clock. Atomics share the schedule with the message
 * thread, while the cost sums stay on the render thread.
 */
#include "FramePacer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace lumeth::gl
{

bool isSoftwareRenderer (const char* rendererName) noexcept
{
    if (rendererName == nullptr)
        return false;
    const juce::String name (rendererName);
    // Mesa's older software driver calls itself "Software Rasterizer".
    for (const char* soft : { "llvmpipe", "softpipe", "swrast", "software rasterizer" })
        if (name.containsIgnoreCase (soft))
            return true;
    return false;
}

int softwareRasterThreads() noexcept
{
    if (const char* set = std::getenv ("LP_NUM_THREADS"); set != nullptr && *set != '\0')
        return std::max (1, std::atoi (set));   // 0 rasterises on the calling thread alone
    return std::max (1, juce::SystemStats::getNumCpus());
}

void FramePacer::useSoftwareRate (int rasterThreads) noexcept
{
    threads = (double) std::max (1, rasterThreads);
    reset();
    // Comes after reset(), which clears this flag.
    software.store (true);
}

void FramePacer::reset() noexcept
{
    software.store (false);
    busy.store (false);
    nextPictureAt.store (0.0);
    wallCost = 0.0;
    lastPartDrawn = false;
    recentCount = 0;
}

double FramePacer::intervalAfter (double costSeconds) noexcept
{
    // A cost of 0.05 CPU seconds gives 0.05 / 1.25 = 0.04 s between starts; costs under about
    // 0.021 s get the 1/60 s floor.
    return std::max (shortestInterval, costSeconds / coreBudget);
}

bool FramePacer::pictureDue (double now) const noexcept
{
    return now >= nextPictureAt.load();
}

void FramePacer::partDrawn (double frameStart, bool firstPart, bool lastPart, double cpuSeconds) noexcept
{
    if (firstPart)
    {
        pictureStart = frameStart;
        cpuStart = cpuSeconds;
        wallCost = 0.0;
        // Infinity keeps pictureDue false until the last part's measure stores a real time; busy
        // keeps wantsFrame true meanwhile.
        nextPictureAt.store (std::numeric_limits<double>::infinity());
        busy.store (true);
    }
    lastPartDrawn = lastPart;
}

void FramePacer::partMeasured (double seconds, double cpuSeconds) noexcept
{
    wallCost += std::max (0.0, seconds) * threads;
    if (! lastPartDrawn)
        return;
    lastPartDrawn = false;

    recent[recentCount % recentPictures] = std::min (std::max (0.0, cpuSeconds - cpuStart), wallCost);
    ++recentCount;

    nextPictureAt.store (pictureStart + intervalAfter (recentCost()));
    busy.store (false);
}

double FramePacer::recentCost() const noexcept
{
    const int n = std::min (recentCount, recentPictures);
    const double* end = recent + n;
    // Needs at least one cost, so partMeasured counts the new one first. Costs of 0.02, 0.02 and
    // 0.08 cap the last at 0.04, for a mean of about 0.027.
    const double most = mostOverLowest * *std::min_element (recent, end);
    double sum = 0.0;
    for (const double* c = recent; c != end; ++c)
        sum += std::min (*c, most);
    return sum / n;
}

bool FramePacer::wantsFrame (double now) const noexcept
{
    return software.load() && (busy.load() || now >= nextPictureAt.load());
}

} // namespace lumeth::gl
