/*
 * Polls one rectangle of the X root window about every 20 ms and turns its pixels into a hash; a
 * hash that differs from the previous one counts as a new picture. The change times, measured from
 * one steady-clock origin, become the gap statistics printed at the end. The same loop can also
 * stop and continue another process, so those moments share the time scale of the changes. A dump
 * request writes the screen once and returns before any watching.
 */
#include "PictureWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace lumeth::bench
{
namespace
{
double secondsSince (std::chrono::steady_clock::time_point origin)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - origin).count();
}

// Folds the pixels in row order by XOR and multiply, so moving a colour changes the result as well
// as replacing it. Returns 0 when no image comes back, and the caller compares that like any other
// hash.
uint64_t regionHash (Display* display, Window root, const WatchOptions& o)
{
    XImage* image = XGetImage (display, root, o.x, o.y, (unsigned) o.width, (unsigned) o.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x)
            h = (h ^ (uint64_t) XGetPixel (image, x, y)) * 1099511628211ull;
    XDestroyImage (image);
    return h;
}

void dumpScreen (Display* display, Window root, const char* path)
{
    XWindowAttributes a {};
    XGetWindowAttributes (display, root, &a);
    XImage* image = XGetImage (display, root, 0, 0, (unsigned) a.width, (unsigned) a.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return;
    if (FILE* f = std::fopen (path, "wb"))
    {
        std::fprintf (f, "P6\n%d %d\n255\n", a.width, a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                const unsigned long p = XGetPixel (image, x, y);
                // Takes red from bits 16 to 23, green from 8 to 15 and blue from the lowest eight:
                // 0x336699 is written as 51, 102, 153.
                const unsigned char rgb[3] { (unsigned char) (p >> 16), (unsigned char) (p >> 8), (unsigned char) p };
                std::fwrite (rgb, 1, 3, f);
            }
        std::fclose (f);
    }
    XDestroyImage (image);
}
} // namespace

int watchPicture (const WatchOptions& o)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow (display);
    if (o.dumpPath != nullptr)
    {
        dumpScreen (display, root, o.dumpPath);
        XCloseDisplay (display);
        return 0;
    }

    const auto origin = std::chrono::steady_clock::now();
    std::vector<double> changes;
    // The starting content is the baseline and is not itself counted as a picture.
    uint64_t last = regionHash (display, root, o);
    bool stopped = false, continued = false;
    double continuedAt = -1.0, afterStop = -1.0;
    while (secondsSince (origin) < o.seconds)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        const double t = secondsSince (origin);
        if (o.stopPid > 0 && o.stopAt >= 0.0 && ! stopped && t >= o.stopAt)
        {
            kill (o.stopPid, SIGSTOP);
            stopped = true;
        }
        // Counted from the requested stop time, not from when the signal went out: stopAt 5 and
        // stopFor 10 continue at the first poll at or after 15 s.
        if (stopped && ! continued && t >= o.stopAt + o.stopFor)
        {
            kill (o.stopPid, SIGCONT);
            continued = true;
            continuedAt = t;
        }
        const uint64_t h = regionHash (display, root, o);
        if (h != last)
        {
            last = h;
            changes.push_back (t);
            // Only the first change after the continue sets this; -1 in the output means none was
            // seen.
            if (continued && afterStop < 0.0)
                afterStop = t - continuedAt;
        }
    }
    XCloseDisplay (display);

    std::vector<double> gaps;
    // With stopAt 5 and a continue at 15, changes at 4.2, 4.8 and 15.3 keep the 0.6 s gap and drop
    // the 10.5 s one.
    for (size_t i = 1; i < changes.size(); ++i)
        if (changes[i - 1] >= o.countFrom
            && ! (continued && changes[i - 1] < continuedAt && changes[i] >= o.stopAt))   // not across the stop
            gaps.push_back (changes[i] - changes[i - 1]);
    std::sort (gaps.begin(), gaps.end());
    // For an even count this is the upper of the two middle gaps; -1 stands for no gaps.
    const double median = gaps.empty() ? -1.0 : gaps[gaps.size() / 2];
    const double longest = gaps.empty() ? -1.0 : gaps.back();
    std::printf ("pictures %zu first_s %.1f interval_median_s %.2f interval_max_s %.2f after_stop_s %.2f\n",
                 changes.size(), changes.empty() ? -1.0 : changes.front(), median, longest, afterStop);
    return 0;
}

} // namespace lumeth::bench
