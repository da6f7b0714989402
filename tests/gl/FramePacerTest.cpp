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
        EXPECT_TRUE (pacer.pictureDue (t));
        EXPECT_FALSE (pacer.wantsFrame (t)) << "continuous repainting draws the frames";
    }
    EXPECT_FALSE (pacer.paced());
}

// One picture in three parts on 15 threads, drawn in frames that start at
// 100.0, 100.05 and 100.2 s and cost 0.02, 0.01 and 0.10 s: 0.13 s of
// drawing. The waits for the next tick in between are not drawing. 15
// threads busy for 0.13 s are 1.95 core-seconds, which at 1.25 cores is
// 1.56 s from the picture's start to the next. A part's cost is known a
// frame after it: until the last one's is, frames are asked for and no new
// picture is due.
TEST (FramePacer, ASoftwarePictureWaitsUntilItsCostAveragesTheBudget)
{
    FramePacer pacer;
    pacer.useSoftwareRate (15);
    ASSERT_TRUE (pacer.paced());
    EXPECT_TRUE (pacer.wantsFrame (100.0)) << "the first picture is due at once";

    ASSERT_TRUE (pacer.pictureDue (100.0));
    pacer.partDrawn (100.0, true, false);
    EXPECT_FALSE (pacer.pictureDue (100.03));
    EXPECT_TRUE (pacer.wantsFrame (100.03)) << "the next part is asked for";

    pacer.partMeasured (0.02);
    pacer.partDrawn (100.05, false, false);
    pacer.partMeasured (0.01);
    pacer.partDrawn (100.2, false, true);
    EXPECT_TRUE (pacer.wantsFrame (100.25)) << "the frame that measures the last part is asked for";
    EXPECT_FALSE (pacer.pictureDue (105.0));

    pacer.partMeasured (0.10);
    EXPECT_FALSE (pacer.wantsFrame (100.31));
    EXPECT_FALSE (pacer.wantsFrame (101.55));
    EXPECT_FALSE (pacer.pictureDue (101.55));
    EXPECT_TRUE (pacer.pictureDue (101.561));
    EXPECT_TRUE (pacer.wantsFrame (101.561));
    EXPECT_NEAR (pacer.intervalAfter (0.13), 1.56, 1e-9);

    pacer.partMeasured (5.0);   // a frame that drew no part measures nothing more
    EXPECT_TRUE (pacer.pictureDue (101.561));
}

TEST (FramePacer, CheapPicturesComeAtMostSixtyTimesASecond)
{
    FramePacer pacer;
    pacer.useSoftwareRate (2);
    pacer.partDrawn (10.0, true, true);
    pacer.partMeasured (0.001);
    EXPECT_FALSE (pacer.pictureDue (10.01));
    EXPECT_TRUE (pacer.pictureDue (10.0 + 1.0 / 60.0 + 1e-9));
    EXPECT_NEAR (pacer.intervalAfter (0.0), 1.0 / 60.0, 1e-12);
    EXPECT_NEAR (pacer.intervalAfter (0.3), 0.3 * 2.0 / 1.25, 1e-12);
}

TEST (FramePacer, AClosedContextStartsTheNextAfresh)
{
    FramePacer pacer;
    pacer.useSoftwareRate (8);
    pacer.partDrawn (5.0, true, false);
    pacer.reset();
    EXPECT_FALSE (pacer.paced());
    EXPECT_FALSE (pacer.wantsFrame (5.6));

    pacer.useSoftwareRate (8);
    EXPECT_TRUE (pacer.pictureDue (6.0)) << "nothing of the old context's picture is waited for";
    EXPECT_TRUE (pacer.wantsFrame (6.0));
}
