#include "GlHarness.h"

#include "gl/PartTimer.h"
#include "ui/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace juce::gl;
using namespace lumeth::gl;

// A marked part's time is handed out once, from the next frame's start; a
// later frame without a part of its own has nothing to report, and asking
// again gives nothing either. Both ways of measuring (a timestamp query or a
// wait for the part) keep to that.
TEST (PartTimer, EachMeasurementIsReadOnce)
{
    // Each step: maybe a part drawn in the frame so far, maybe a new frame
    // started, then the question.
    struct Step { const char* what; bool part, newFrame, expected; };
    const Step steps[] {
        { "a first frame, nothing marked yet", false, true, false },
        { "the frame after a marked part", true, true, true },
        { "asked again in that frame", false, false, false },
        { "a frame without a part", false, true, false },
        { "the frame after another part", true, true, true },
    };

    std::vector<bool> got;
    std::vector<double> seconds;
    const bool ran = GlHarness::runOnce ([&] (juce::OpenGLContext&)
    {
        PartTimer timer;
        for (const auto& s : steps)
        {
            if (s.part)
            {
                glClearColor (0.2f, 0.3f, 0.4f, 1.0f);
                glClear (GL_COLOR_BUFFER_BIT);
                timer.partDrawn();
            }
            if (s.newFrame)
                timer.frameStarted (lumeth::ui::nowSeconds());
            double t = -1.0;
            got.push_back (timer.measured (t));
            seconds.push_back (t);
        }
        timer.release();
    });
    ASSERT_TRUE (ran);

    ASSERT_EQ (got.size(), std::size (steps));
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ (got[i], steps[i].expected) << steps[i].what;
        if (steps[i].expected)
        {
            EXPECT_TRUE (std::isfinite (seconds[i]) && seconds[i] >= 0.0) << steps[i].what << ": " << seconds[i];
        }
    }
}
