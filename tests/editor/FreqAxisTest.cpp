#include <gtest/gtest.h>

#include "ui/FreqAxis.h"

#include <cmath>

using namespace lumeth::ui;

// 20 Hz and 20 kHz are the axis ends, their geometric mean sqrt(20 * 20000)
// = 632.456 Hz the middle; each decade is a third of the axis.
TEST (FreqAxis, LogPosOfHandWorkedFrequencies)
{
    struct Case { float hz; float pos; };
    const Case cases[] {
        { 20.0f, 0.0f }, { 20000.0f, 1.0f }, { 632.456f, 0.5f },
        { 200.0f, 1.0f / 3.0f }, { 2000.0f, 2.0f / 3.0f },
        { 5.0f, 0.0f }, { 0.0f, 0.0f }, { -100.0f, 0.0f },     // below 20 Hz holds at 0
        { 30.0f, 0.0586971f },                                  // log(1.5) / log(1000)
        { std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (logPos (c.hz), c.pos, 2e-6) << c.hz;
}

TEST (FreqAxis, FreqAtIsTheInverse)
{
    EXPECT_NEAR (freqAt (0.0f), 20.0f, 1e-4);
    EXPECT_NEAR (freqAt (1.0f), 20000.0f, 0.05);
    EXPECT_NEAR (freqAt (0.5f), 632.456f, 0.01);
    EXPECT_NEAR (freqAt (2.0f / 3.0f), 2000.0f, 0.01);
    for (float hz : { 25.0f, 440.0f, 8000.0f, 19000.0f })
        EXPECT_NEAR (freqAt (logPos (hz)) / hz, 1.0f, 1e-5) << hz;
}

// The axis uses the middle 94 % of a width: 3 % margins.
TEST (FreqAxis, AxisXAndBack)
{
    EXPECT_NEAR (axisX (0.0f, 722.0f), 21.66f, 1e-4);
    EXPECT_NEAR (axisX (1.0f, 722.0f), 700.34f, 1e-3);
    EXPECT_NEAR (axisX (0.5f, 722.0f), 361.0f, 1e-4);
    EXPECT_NEAR (axisX (0.5f, 100.0f), 50.0f, 1e-5);
    EXPECT_NEAR (axisPos (21.66f, 722.0f), 0.0f, 1e-6);
    EXPECT_NEAR (axisPos (700.34f, 722.0f), 1.0f, 1e-6);
    EXPECT_NEAR (axisPos (0.0f, 722.0f), -0.03f / 0.94f, 1e-6);      // left of the axis: below 0
    EXPECT_NEAR (axisPos (722.0f, 722.0f), 0.97f / 0.94f, 1e-6);     // right of it: above 1
}
