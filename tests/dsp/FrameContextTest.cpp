// The per-frame quantities against values worked out by hand from their
// definitions at a few points of heat, density, rate, tone and key fade.
// The unit fixtures of the later stages take their frames from
// computeFrameContext, so a wrong constant there shows here.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;

namespace
{
struct Point
{
    float heat, density;
    double rate;
    int order, tone;
    float keyFade;

    float D, L, Sd, R, dt;
    double binHz;
    std::array<float, 4> fieldWeights, coarseFieldWeights;
    float fillJitter, glideCoefficient, pitchSmoothing, chorusAmount, chorusDepth;
    float thirdLevel, fifthLevel, ownedBinExponent, poolSwell, poolDip;
};

const Point points[] {
    // haze, key off
    { 0.8f, 0.3f, 48000.0, 11, 0, 0.0f,
      0.3f, 0.5829904f, 0.6600823f, 0.7443602f, 0.01066667f, 23.4375,
      { 0.3694053f, 0.8985508f, 0.2368554f, 0.006765893f }, { 0.7552086f, 0.6546736f, 0.03259428f, 9.320015e-05f },
      0.15f, 0.08505277f, 0.04176925f, 0.5374486f, 15.49794f, 0.0f, 0.0f, 0.0f, 0.475f, 0.82f },
    // prism, key off, heat under the L knee, dense
    { 0.3f, 0.9f, 44100.0, 11, 1, 0.0f,
      0.9f, 0.0f, 0.3f, 2.399156f, 0.01160998f, 21.5332031,
      { 0.0002822007f, 0.03747793f, 0.5393792f, 0.8412285f }, { 0.07365483f, 0.8354421f, 0.5442396f, 0.0203621f },
      0.571875f, 0.3714873f, 0.04537808f, 0.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.925f, 0.46f },
    // pool, key fading in: density held at 0.5, harmony from the smoothed density
    { 1.0f, 0.7f, 96000.0, 11, 2, 0.5f,
      0.5f, 1.0f, 0.7f, 1.198528f, 0.005333333f, 46.875,
      { 0.07618174f, 0.702991f, 0.702991f, 0.07618174f }, { 0.4372624f, 0.8932077f, 0.1047904f, 0.0007060721f },
      0.15f, 1.0f, 0.02110739f, 0.0f, 20.0f, 0.03111111f, 0.15f, 0.55f, 0.625f, 0.7f },
    // low band, haze, key on, sparse: no harmony
    { 0.6f, 0.05f, 48000.0, 13, 0, 1.0f,
      0.5f, 0.03429355f, 0.5938272f, 1.198528f, 0.04266667f, 5.859375,
      { 0.07618174f, 0.702991f, 0.702991f, 0.07618174f }, { 0.4372624f, 0.8932077f, 0.1047904f, 0.0007060721f },
      0.15f, 0.299216f, 0.1568974f, 0.455144f, 10.20576f, 0.0f, 0.0f, 1.1f, 0.625f, 0.7f },
};
}

TEST (FrameContext, QuantitiesFollowHeatDensityRateToneAndKeyFade)
{
    for (const auto& p : points)
    {
        SCOPED_TRACE (::testing::Message() << "heat " << p.heat << " density " << p.density << " rate " << p.rate
                                           << " order " << p.order << " tone " << p.tone << " key fade " << p.keyFade);
        PreparedEngine prepared (p.order, p.rate, 2);
        auto& e = prepared.engine;
        e.current.heat = p.heat;
        e.current.density = p.density;
        e.current.tone = p.tone;
        e.keyFade = p.keyFade;
        e.computeFrameContext (2);
        const auto& f = e.frame;

        const auto near = [] (float actual, float expected) { EXPECT_NEAR (actual, expected, 2e-6f + 2e-6f * std::abs (expected)); };
        EXPECT_EQ (f.numChannels, 2);
        EXPECT_EQ (f.tone, p.tone);
        EXPECT_EQ (f.keyOn, p.keyFade > 0.0f);
        near (f.H, p.heat);
        near (f.d, p.density);
        near (f.D, p.D);
        near (f.L, p.L);
        near (f.Sd, p.Sd);
        near (f.R, p.R);
        near (f.dt, p.dt);
        EXPECT_NEAR (f.binHz, p.binHz, 1e-7);
        for (size_t m = 0; m < 4; ++m)
        {
            near (f.fieldWeights[m], p.fieldWeights[m]);
            near (f.coarseFieldWeights[m], p.coarseFieldWeights[m]);
        }
        near (f.fillJitter, p.fillJitter);
        near (f.glideCoefficient, p.glideCoefficient);
        near (f.pitchSmoothing, p.pitchSmoothing);
        near (f.chorusAmount, p.chorusAmount);
        near (f.chorusDepth, p.chorusDepth);
        near (f.thirdLevel, p.thirdLevel);
        near (f.fifthLevel, p.fifthLevel);
        EXPECT_EQ (f.harmonyOn, p.thirdLevel > 0.0f || p.fifthLevel > 0.0f);
        near (f.ownedBinExponent, p.ownedBinExponent);
        near (f.poolSwell, p.poolSwell);
        near (f.poolDip, p.poolDip);
        near (f.ceilingFactor, 2.113489f);
    }
}
