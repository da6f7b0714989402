#pragma once

// Watches a region of the display's root window and reports when its pixels
// change: a software-drawn picture is redrawn only now and then, and between
// pictures the region holds still.

namespace lumeth::bench
{

struct WatchOptions
{
    int x = 0, y = 0, width = 64, height = 64;
    double seconds = 20.0;
    int stopPid = 0;            // with stopAt >= 0: stopped at stopAt s for stopFor s
    double stopAt = -1.0, stopFor = 60.0;
    // Intervals are counted between changes from this many seconds on: before
    // it the window appears and paints its placeholder, and the first picture
    // (fading in from black) may look the same in the region.
    double countFrom = 0.0;
    const char* dumpPath = nullptr;   // the whole screen as a PPM, once
};

// Prints one line: the pictures seen, the first one's time, the median and
// the longest interval from countFrom on, and with a stop, the seconds from the continue to
// the next picture. Returns a process exit code.
int watchPicture (const WatchOptions&);

} // namespace lumeth::bench
