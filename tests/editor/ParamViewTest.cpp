#include "ParamView.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumeth;

// The window logs a state line when a value changes; a range read as NaN on
// two ticks running is no change, or it would log on every tick.
TEST (ParamView, ARangeReadAsNaNTwiceIsNoChange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float loA, hiA, loB, hiB; bool differs; };
    const Case cases[] = {
        { nan, 8000.0f, nan, 8000.0f, false },
        { 30.0f, nan, 30.0f, nan, false },
        { nan, nan, nan, nan, false },
        { nan, 8000.0f, 30.0f, 8000.0f, true },
        { 30.0f, 8000.0f, 30.0f, nan, true },
        { 30.0f, 8000.0f, 31.0f, 8000.0f, true },
    };
    for (const auto& c : cases)
    {
        ParamView a, b;
        a.lo = c.loA; a.hi = c.hiA;
        b.lo = c.loB; b.hi = c.hiB;
        EXPECT_EQ (loggedStateDiffers (a, b), c.differs) << c.loA << " " << c.hiA << " / " << c.loB << " " << c.hiB;
        EXPECT_EQ (loggedStateDiffers (b, a), c.differs);
    }
}
