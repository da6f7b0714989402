// The glide laws of the pitch correction, above all the pool spring at long
// frame periods.

#include "KeyFitBench.h"
#include "KeyFitGlide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumeth::dsp;
using namespace lumeth::dsp::keyfittest;

namespace
{
// The spring stepped once per frame, exactly as the law reads.
void literalSpringStep (float& x, float& v, float goal, float dt)
{
    // The velocity is updated first and the position then moves by the new velocity, so swapping
    // the two lines gives a different law. From rest with goal 100 and dt 0.01, v becomes 385.5
    // and x becomes 3.855.
    v += ((goal - x) * 385.53143f - v * 16.49336f) * dt;
    x += v * dt;
}
} // namespace

TEST (KeyFitGlide, AtUsualFramePeriodsTheSpringIsOneStepOfItsLaw)
{
    for (double rate : { 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int hop : { 512, 2048 })
        {
            const float dt = (float) hop / (float) rate;
            const GlideLaw law (true, dt, 1.0f);
            // The longest period here is 2048 / 32000 = 64 ms, and it too must fit in one step.
            // With more sub-steps the exact comparisons below could not hold.
            ASSERT_EQ (law.subSteps(), 1) << rate << " Hz, hop " << hop;

            float x = 0.0f, v = 0.0f, xr = 0.0f, vr = 0.0f;
            for (int i = 0; i < 50; ++i)
            {
                law.step (x, v, 100.0f);
                literalSpringStep (xr, vr, 100.0f, dt);
                // Equality is exact, not within a tolerance: the law has to round like the literal
                // step, and both carry their state through 50 frames.
                ASSERT_EQ (x, xr);
                ASSERT_EQ (v, vr);
            }
        }
}

TEST (KeyFitGlide, TheSpringSettlesAtEveryFramePeriod)
{
    // At 22050 Hz the low band's frame lasts 93 ms: stepped once per frame the
    // spring's error grows about threefold per frame.
    {
        float x = 0.0f, v = 0.0f;
        // The position swings to about 333 in the first frame and to about -618 in the second,
        // further out with alternating sign. This is the control for the loop below, which has to
        // settle at the same period.
        for (int i = 0; i < 30; ++i)
            literalSpringStep (x, v, 100.0f, 2048.0f / 22050.0f);
        ASSERT_GT (std::abs (x), 1e6f) << "the single step is unstable here";
    }

    for (double rate : { 4000.0, 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 30000.0, 44100.0, 48000.0, 192000.0 })
        for (int hop : { 512, 2048 })
        {
            const float dt = (float) hop / (float) rate;
            const GlideLaw law (true, dt, 1.0f);
            float x = 0.0f, v = 0.0f, peak = 0.0f;
            // The run covers five seconds whatever the period: 10 frames at 4000 Hz with hop 2048,
            // about 1875 at 192 kHz with hop 512.
            const int frames = (int) std::ceil (5.0 / dt);
            for (int i = 0; i < frames; ++i)
            {
                law.step (x, v, 100.0f);
                peak = std::max (peak, std::abs (x));
            }
            // The spring is underdamped and overshoots by roughly a quarter in continuous time.
            // The bound leaves room for that, but not for a growing oscillation.
            EXPECT_LT (peak, 160.0f) << rate << " Hz, hop " << hop;
            EXPECT_NEAR (x, 100.0f, 0.01f) << rate << " Hz, hop " << hop;
        }
}

TEST (KeyFitGlide, DegenerateFramePeriodsAndStatesStayFinite)
{
    // Where restarts is set, expectX is the position from which one literal step is still taken.
    // Otherwise it is the position after the law's step towards 100.
    struct Case { const char* name; bool spring; float dt; float coefficient; float x, v; bool restarts; float expectX; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The one-pole rows follow x + coefficient * (100 - x): a coefficient of 3 held to 1 takes 30
    // to 100, and an infinite position restarted at 0 reaches 50 with 0.5.
    const Case cases[] = {
        { "no time passes", true, 0.0f, 1.0f, 30.0f, 5.0f, false, 30.0f },
        { "a period that is not a number", true, nan, 1.0f, 30.0f, 5.0f, false, 30.0f },
        { "an endless period", true, inf, 1.0f, 30.0f, 5.0f, false, 30.0f },
        { "a frame of many seconds: at rest on the goal", true, 1000.0f, 1.0f, 30.0f, 5.0f, false, 100.0f },
        { "a broken position restarts from rest", true, 0.01f, 1.0f, nan, 5.0f, true, 0.0f },
        { "a broken velocity restarts from rest", true, 0.01f, 1.0f, 30.0f, -inf, true, 0.0f },
        { "one-pole, coefficient above 1 is held", false, 0.01f, 3.0f, 30.0f, 0.0f, false, 100.0f },
        { "one-pole, coefficient not a number: still", false, 0.01f, nan, 30.0f, 0.0f, false, 30.0f },
        { "one-pole, a broken state restarts from rest", false, 0.01f, 0.5f, inf, 0.0f, false, 50.0f },
    };

    for (const auto& cs : cases)
    {
        const GlideLaw law (cs.spring, cs.dt, cs.coefficient);
        float x = cs.x, v = cs.v;
        law.step (x, v, 100.0f);
        ASSERT_TRUE (std::isfinite (x) && std::isfinite (v)) << cs.name;

        float expected = cs.expectX, ve = 0.0f;
        if (cs.restarts)
            literalSpringStep (expected, ve, 100.0f, cs.dt);
        EXPECT_FLOAT_EQ (x, expected) << cs.name;
    }
}

TEST (KeyFitGlide, APoolPeakInTheLowBandAt22050HzGlidesToItsCorrection)
{
    // 112 Hz sits about 31 cents above A2: the correction the glide heads for.
    for (bool keyOn : { true, false })
    {
        KeyFitBench b (13, 22050.0, pool, keyOn);
        auto& e = b.engine;
        const int k = b.peakBin (112.0);
        if (! keyOn)
            e.channels[0].keyFit.glide[(size_t) k] = 80.0f;   // left over from key mode

        float peak = 0.0f;
        for (int frame = 0; frame < 200; ++frame)
        {
            b.clear (0);
            b.addPartial (0, 112.0, 1.0f);
            b.fit (0);
            peak = std::max (peak, std::abs (e.keyFit.glideCents[(size_t) k]));
            ASSERT_TRUE (std::isfinite (e.keyFit.shiftBins[(size_t) k])) << "frame " << frame;
        }

        // The goal is derived from the frequency the engine measured, so analysis error does not
        // count against the glide. 112 Hz is pitch 45.31, which gives about -31 cents with the key
        // on.
        const float p = (float) (12.0 * std::log2 (e.channels[0].analysis.trueFrequency[(size_t) k] * e.frame.binHz / 440.0) + 69.0);
        const float goal = keyOn ? (45.0f - p) * 100.0f : 0.0f;
        EXPECT_NEAR (e.keyFit.glideCents[(size_t) k], goal, 0.01f) << (keyOn ? "key on" : "key off");
        // Both goals are smaller than 80, so the limit is 128 cents in either case. The floor of
        // 80 stands for the leftover glide and keeps the limit above zero when the goal is 0.
        EXPECT_LT (peak, 1.6f * std::max (std::abs (goal), 80.0f)) << (keyOn ? "key on" : "key off");
    }
}
