/*
 * Checks that with mix at 0 the processor is a pure delay of the latency it reports, 2048 samples,
 * over several block sizes and rates.
 */
#include "Signals.h"

#include <gtest/gtest.h>

using namespace lumeth::test;

namespace
{
struct DelayCase { double rate; int block; };
}

class KeyOffDelay : public ::testing::TestWithParam<DelayCase> {};

TEST_P (KeyOffDelay, OutputIsInputDelayedByTheReportedLatency)
{
    const auto [rate, block] = GetParam();
    auto p = makePrepared (rate, 2, block);
    setParam (*p, "mix", 0.0f);
    // A prepare starts the engines on the parameters in force.
    p->prepareToPlay (rate, block);
    const int latency = p->getLatencySamples();
    ASSERT_EQ (latency, 2048);

    // The two channels carry different impulse trains, so swapped or mixed channels would fail
    // too.
    const Stereo in { impulseTrain (16000, 300), impulseTrain (16000, 1000) };
    const auto out = run (*p, in, block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 16000; ++i)
        {
            // Nothing may come out before the latency has passed; from then on, output sample
            // 2348, for example, must equal input sample 300.
            const float expected = i >= latency ? in[(size_t) c][(size_t) (i - latency)] : 0.0f;
            ASSERT_NEAR (out[(size_t) c][(size_t) i], expected, 1e-5f) << "channel " << c << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (BlocksAndRates, KeyOffDelay,
    ::testing::Values (DelayCase { 48000, 1 }, DelayCase { 48000, 7 }, DelayCase { 48000, 512 },
                       DelayCase { 48000, 1300 }, DelayCase { 48000, 4096 }, DelayCase { 44100, 333 },
                       DelayCase { 96000, 64 }));
