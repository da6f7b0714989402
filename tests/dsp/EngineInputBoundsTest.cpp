// Calls an engine can get from code other than the processor: no channels,
// and parameter values outside the ranges the processor holds them to.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;

TEST (EngineInputBounds, ACallWithoutChannelsDoesNothing)
{
    for (const int order : { 11, 13 })
    {
        SCOPED_TRACE (order);
        PreparedEngine p (order, 48000.0, 2, order == 13);
        auto& e = p.engine;
        std::vector<float> samples (4096, 0.5f);
        float* pointers[] = { samples.data() };
        for (int i = 0; i < 8; ++i)
            e.pushSamples (pointers, 0, 4 * e.hopSize);

        EXPECT_EQ (e.hopCounter, 0) << "no samples were taken";
        EXPECT_EQ (e.analysis.inputLevel, 0.0f);
        for (const auto& b : e.bandLevels)
            ASSERT_EQ (b.load(), -120.0f) << "no frame ran";
        EXPECT_EQ (samples, std::vector<float> (4096, 0.5f));
    }
}

TEST (EngineInputBounds, PoolRipplesStayWithinTheirArrays)
{
    // round(3 D) + 3 ripples, D in 0..1; anything beyond is held to the six
    // the engine has, and a negative density has none.
    const struct { float density; int count; } cases[] {
        { 0.0f, 3 }, { 0.16f, 3 }, { 0.17f, 4 }, { 0.5f, 5 }, { 0.84f, 6 }, { 1.0f, 6 },
        { 1.2f, 6 }, { 2.0f, 6 }, { 1e9f, 6 }, { -0.5f, 1 }, { -5.0f, 0 }, { NAN, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SpectralEngine::rippleCount (c.density), c.count) << "density " << c.density;

    // An engine in pool run directly at density 2 keeps its ripple speeds
    // and phases (a seventh ripple would write past them).
    PreparedEngine p (11, 48000.0, 1);
    auto& e = p.engine;
    e.target.tone = 2;
    e.target.density = 2.0f;
    e.target.heat = 1.0f;
    e.prepare (48000.0, 1, &p.tracker);
    const auto speeds = e.modulation.rippleSpeed;
    run (e, { noise (20 * e.hopSize, 4) });
    EXPECT_EQ (e.modulation.rippleSpeed, speeds);
    for (float phase : e.modulation.ripplePhase)
        EXPECT_TRUE (phase >= 0.0f && phase < 1.0f) << phase;
}
