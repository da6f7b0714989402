// When a new picture is drawn: every frame with a GPU; on a software
// rasteriser, as often as the CPU it costs allows.

#include "gl/FramePacer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

using lumeth::gl::FramePacer;

TEST (SoftwareRenderer, NamedByTheDriversRendererString)
{
    const struct
    {
        const char* renderer;
        bool software;
    } cases[] {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "LLVMPIPE", true },
        { "softpipe", true },
        { "Gallium 0.4 on swrast", true },
        { "Software Rasterizer", true },
        { "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        { "NVIDIA GeForce RTX 3060/PCIe/SSE2", false },
        { "virgl (Intel(R) Iris(R) Xe Graphics)", false },
        { "", false },
        { nullptr, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lumeth::gl::isSoftwareRenderer (c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}

TEST (SoftwareRenderer, ThreadsFollowTheRasterisersSettingElseTheCores)
{
    unsetenv ("LP_NUM_THREADS");
    EXPECT_EQ (lumeth::gl::softwareRasterThreads(), juce::SystemStats::getNumCpus());
    setenv ("LP_NUM_THREADS", "4", 1);
    EXPECT_EQ (lumeth::gl::softwareRasterThreads(), 4);
    setenv ("LP_NUM_THREADS", "0", 1);   // no threads: the drawing thread alone
    EXPECT_EQ (lumeth::gl::softwareRasterThreads(), 1);
    unsetenv ("LP_NUM_THREADS");
}

TEST (FramePacer, WithAGpuEveryFrameIsAPictureAndNoneIsAskedFor)
{
    FramePacer pacer;
    for (double t : { 0.0, 1.0, 1.001, 500.0 })
    {
        EXPECT_TRUE (pacer.pictureDue (t));
        EXPECT_FALSE (pacer.wantsFrame (t)) << "continuous repainting draws the frames";
    }
    EXPECT_FALSE (pacer.paced());
}

// One picture in three parts on 15 threads, in frames that start at 100.0,
// 100.05 and 100.2 s. The process used 1.0 CPU second meanwhile: at 1.25
// cores the next picture starts 0.8 s after this one. A part's cost is known
// a frame after it: until the last one's is, frames are asked for and no new
// picture is due.
TEST (FramePacer, ASoftwarePictureWaitsUntilItsCostAveragesTheBudget)
{
    FramePacer pacer;
    pacer.useSoftwareRate (15);
    ASSERT_TRUE (pacer.paced());
    EXPECT_TRUE (pacer.wantsFrame (100.0)) << "the first picture is due at once";

    ASSERT_TRUE (pacer.pictureDue (100.0));
    pacer.partDrawn (100.0, true, false, 7.0);
    EXPECT_FALSE (pacer.pictureDue (100.03));
    EXPECT_TRUE (pacer.wantsFrame (100.03)) << "the next part is asked for";

    pacer.partMeasured (0.02, 0.0);
    pacer.partDrawn (100.05, false, false, 0.0);
    pacer.partMeasured (0.01, 0.0);
    pacer.partDrawn (100.2, false, true, 0.0);
    EXPECT_TRUE (pacer.lastMeasureDue());
    EXPECT_TRUE (pacer.wantsFrame (100.25)) << "the frame that measures the last part is asked for";
    EXPECT_FALSE (pacer.pictureDue (105.0));

    pacer.partMeasured (0.10, 8.0);
    EXPECT_FALSE (pacer.lastMeasureDue());
    EXPECT_FALSE (pacer.wantsFrame (100.31));
    EXPECT_FALSE (pacer.wantsFrame (100.79));
    EXPECT_FALSE (pacer.pictureDue (100.79));
    EXPECT_TRUE (pacer.pictureDue (100.801));
    EXPECT_TRUE (pacer.wantsFrame (100.801));

    pacer.partMeasured (5.0, 50.0);   // a frame that drew no part measures nothing more
    EXPECT_TRUE (pacer.pictureDue (100.801));
}

// One picture in three parts on 15 threads, the first frame at 100.0 s: its
// parts' frame starts and wall times, the CPU seconds the process used, and
// when the next picture is due, by hand: cost = the CPU used, at most the
// parts' wall time on all 15 threads; due = 100 + cost / 1.25.
TEST (FramePacer, ThePictureCostsTheCpuItUsedNotTheTimeItWaited)
{
    const struct
    {
        const char* name;
        double frames[3], walls[3];
        double cpuUsed, due;
    } cases[] {
        // 0.13 s on 15 threads could be 1.95 s; it used 1.0: 0.8 s.
        { "quiet", { 100.0, 100.05, 100.2 }, { 0.02, 0.01, 0.10 }, 1.0, 100.8 },
        // Each part waited as long for a core as it drew: the same 1.0 s used.
        { "a busy machine", { 100.0, 100.08, 100.3 }, { 0.04, 0.02, 0.20 }, 1.0, 100.8 },
        // Stopped for a minute before its last part: the minute used nothing,
        // so the next picture is due at once when it goes on.
        { "a stall", { 100.0, 100.05, 160.2 }, { 0.02, 0.01, 0.10 }, 1.0, 100.8 },
        // Other threads worked 1.0 s while the parts took 0.04 s: 15 threads
        // could have used 0.6 s of it, 0.48 s apart.
        { "other threads' work", { 100.0, 100.05, 100.1 }, { 0.02, 0.01, 0.01 }, 1.0, 100.48 },
        // Next to nothing: at most sixty a second.
        { "cheap", { 100.0, 100.016, 100.033 }, { 0.0001, 0.0001, 0.0001 }, 0.001, 100.0 + 1.0 / 60.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FramePacer pacer;
        pacer.useSoftwareRate (15);
        const double cpu0 = 3.5;
        for (int i = 0; i < 3; ++i)
        {
            if (i > 0)
                pacer.partMeasured (c.walls[i - 1], 0.0);
            pacer.partDrawn (c.frames[i], i == 0, i == 2, i == 0 ? cpu0 : 0.0);
        }
        pacer.partMeasured (c.walls[2], cpu0 + c.cpuUsed);
        EXPECT_FALSE (pacer.pictureDue (c.due - 1e-6));
        EXPECT_TRUE (pacer.pictureDue (c.due + 1e-6));
        if (c.due < c.frames[2])
        {
            EXPECT_TRUE (pacer.pictureDue (c.frames[2] + c.walls[2])) << "held back after the stall";
        }
    }
}

// Pictures of one part each, one every 10 s, and the CPU seconds each used:
// the next picture waits for the mean cost of the newest three (fewer at
// first), each counted at most twice the lowest of them. So a cost that
// swings about a steady mean gives even intervals, a stalled picture holds
// each of the next three back by a third of an ordinary interval, and a
// picture that stays costlier is counted in full from its third. Intervals
// by hand, mean / 1.25.
TEST (FramePacer, TheNextPictureWaitsForTheNewestPicturesMeanCost)
{
    constexpr double third = 16.0 / 15.0;      // (1 + 1 + 2) / 3 / 1.25: one ordinary and a third
    constexpr double twoThirds = 4.0 / 3.0;    // (1 + 2 + 2) / 3 / 1.25
    const struct
    {
        const char* name;
        std::vector<double> used, intervals;
    } cases[] {
        { "a cost that swings about a steady mean", { 2.7, 3.3, 3.0, 2.7, 3.3, 3.0 },
          { 2.16, 2.4, 2.4, 2.4, 2.4, 2.4 } },
        { "the message thread busy at start-up, after three pictures", { 1.0, 1.0, 1.0, 50.0, 1.0, 1.0, 1.0 },
          { 0.8, 0.8, 0.8, third, third, third, 0.8 } },
        { "a costlier picture from the fourth on", { 1.0, 1.0, 1.0, 3.0, 3.0, 3.0, 3.0 },
          { 0.8, 0.8, 0.8, third, twoThirds, 2.4, 2.4 } },
        { "the first picture has nothing before it", { 50.0, 1.0, 1.0, 1.0 }, { 40.0, 1.2, third, 0.8 } },
        { "cheaper pictures count in full from the third", { 2.0, 2.0, 1.0, 1.0, 1.0 },
          { 1.6, 1.6, twoThirds, third, 0.8 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FramePacer pacer;
        pacer.useSoftwareRate (15);
        double cpu = 0.0;
        for (size_t i = 0; i < c.used.size(); ++i)
        {
            const double start = 10.0 * (double) (i + 1);
            pacer.partDrawn (start, true, true, cpu);
            cpu += c.used[i];
            pacer.partMeasured (5.0, cpu);   // 5 s on 15 threads: no bound here
            EXPECT_FALSE (pacer.pictureDue (start + c.intervals[i] - 1e-6)) << "picture " << i;
            EXPECT_TRUE (pacer.pictureDue (start + c.intervals[i] + 1e-6)) << "picture " << i;
        }
    }
}

TEST (FramePacer, CheapPicturesComeAtMostSixtyTimesASecond)
{
    FramePacer pacer;
    pacer.useSoftwareRate (2);
    pacer.partDrawn (10.0, true, true, 4.0);
    pacer.partMeasured (0.001, 4.001);
    EXPECT_FALSE (pacer.pictureDue (10.01));
    EXPECT_TRUE (pacer.pictureDue (10.0 + 1.0 / 60.0 + 1e-9));
    EXPECT_NEAR (FramePacer::intervalAfter (0.0), 1.0 / 60.0, 1e-12);
    EXPECT_NEAR (FramePacer::intervalAfter (0.3), 0.3 / 1.25, 1e-12);
}

TEST (FramePacer, AClosedContextStartsTheNextAfresh)
{
    FramePacer pacer;
    pacer.useSoftwareRate (8);
    for (double start : { 1.0, 2.0, 3.0 })
    {
        pacer.partDrawn (start, true, true, start);
        pacer.partMeasured (0.01, start + 0.01);
    }
    pacer.partDrawn (5.0, true, false, 5.0);
    pacer.reset();
    EXPECT_FALSE (pacer.paced());
    EXPECT_FALSE (pacer.wantsFrame (5.6));

    pacer.useSoftwareRate (8);
    EXPECT_TRUE (pacer.pictureDue (6.0)) << "nothing of the old context's picture is waited for";
    EXPECT_TRUE (pacer.wantsFrame (6.0));
    pacer.partDrawn (6.0, true, true, 10.0);
    pacer.partMeasured (1.0, 11.0);
    EXPECT_FALSE (pacer.pictureDue (6.79)) << "nor are the old context's cheap pictures a bound on its first";
    EXPECT_TRUE (pacer.pictureDue (6.81));
}
