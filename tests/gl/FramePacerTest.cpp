// When a new picture is drawn: every frame with a GPU; on a software
// rasteriser, as often as its cost over the rasteriser's threads allows.

#include "gl/FramePacer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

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
        pacer.frameStarted (t);
        EXPECT_TRUE (pacer.pictureDue (t));
        EXPECT_FALSE (pacer.wantsFrame (t)) << "continuous repainting draws the frames";
    }
    EXPECT_FALSE (pacer.paced());
}

// One picture in three parts on 15 threads. Its parts take 0.05, 0.01 and
// 0.10 s (0.16 s in all): 15 threads busy for 0.16 s are 2.4 core-seconds,
// which at 1.25 cores is 1.92 s from the picture's start to the next. Frames
// that show the held picture in between (a widget repainted) cost nothing.
TEST (FramePacer, ASoftwarePictureWaitsUntilItsCostAveragesTheBudget)
{
    FramePacer pacer;
    pacer.useSoftwareRate (15);
    ASSERT_TRUE (pacer.paced());
    EXPECT_TRUE (pacer.wantsFrame (100.0)) << "the first picture is due at once";

    pacer.frameStarted (100.0);
    ASSERT_TRUE (pacer.pictureDue (100.0));
    pacer.stageDrawn (100.0, true, false);
    EXPECT_FALSE (pacer.pictureDue (100.01));
    EXPECT_TRUE (pacer.wantsFrame (100.01)) << "the next part is asked for";

    pacer.frameStarted (100.05);
    pacer.stageDrawn (100.05, false, false);
    pacer.frameStarted (100.06);
    pacer.stageDrawn (100.06, false, true);
    EXPECT_TRUE (pacer.wantsFrame (100.1)) << "the last part is measured by the frame after it";

    pacer.frameStarted (100.16);   // ends the last part's measure
    pacer.frameStarted (100.5);    // a frame that shows the held picture
    EXPECT_FALSE (pacer.wantsFrame (100.5));
    EXPECT_FALSE (pacer.wantsFrame (101.9));
    EXPECT_FALSE (pacer.pictureDue (101.9));
    EXPECT_TRUE (pacer.pictureDue (101.921));
    EXPECT_TRUE (pacer.wantsFrame (101.921));
    EXPECT_NEAR (pacer.intervalAfter (0.16), 1.92, 1e-9);
}

TEST (FramePacer, CheapPicturesComeAtMostSixtyTimesASecond)
{
    FramePacer pacer;
    pacer.useSoftwareRate (2);
    pacer.frameStarted (10.0);
    pacer.stageDrawn (10.0, true, true);
    pacer.frameStarted (10.001);
    EXPECT_FALSE (pacer.pictureDue (10.01));
    EXPECT_TRUE (pacer.pictureDue (10.0 + 1.0 / 60.0 + 1e-9));
    EXPECT_NEAR (pacer.intervalAfter (0.0), 1.0 / 60.0, 1e-12);
    EXPECT_NEAR (pacer.intervalAfter (0.3), 0.3 * 2.0 / 1.25, 1e-12);
}

TEST (FramePacer, AClosedContextStartsTheNextAfresh)
{
    FramePacer pacer;
    pacer.useSoftwareRate (8);
    pacer.frameStarted (5.0);
    pacer.stageDrawn (5.0, true, false);
    pacer.reset();
    EXPECT_FALSE (pacer.paced());
    EXPECT_FALSE (pacer.wantsFrame (5.1));

    pacer.useSoftwareRate (8);
    pacer.frameStarted (6.0);
    EXPECT_TRUE (pacer.pictureDue (6.0)) << "nothing of the old context's picture is waited for";
}
