#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace lumeth::test;

namespace
{
// Pink noise (a sum of one-pole filtered white noises, -3 dB per octave),
// scaled to the given RMS.
Signal pinkNoise (int length, unsigned seed, float rms)
{
    std::mt19937 gen (seed);
    std::normal_distribution<float> white (0.0f, 1.0f);
    Signal s ((size_t) length);
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (auto& v : s)
    {
        const float w = white (gen);
        b0 = 0.99886f * b0 + w * 0.0555179f;
        b1 = 0.99332f * b1 + w * 0.0750759f;
        b2 = 0.96900f * b2 + w * 0.1538520f;
        b3 = 0.86650f * b3 + w * 0.3104856f;
        b4 = 0.55000f * b4 + w * 0.5329522f;
        b5 = -0.7616f * b5 - w * 0.0168980f;
        v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f;
        b6 = w * 0.115926f;
    }
    double e = 0.0;
    for (float v : s)
        e += (double) v * v;
    const float scale = rms / (float) std::sqrt (e / length);
    for (auto& v : s)
        v *= scale;
    return s;
}

double energy (const Signal& s, int from, int count)
{
    double e = 0.0;
    for (int i = from; i < from + count; ++i)
        e += (double) s[(size_t) i] * s[(size_t) i];
    return e;
}

// Processor with the given settings already in force in the engine (a fresh
// engine glides from the snapshot it was prepared with, so prepare twice).
std::unique_ptr<LumethProcessor> prepared (int tone, float heat, float density, double rate)
{
    auto p = std::make_unique<LumethProcessor>();
    setParam (*p, "tone", (float) tone);
    setParam (*p, "heat", heat);
    setParam (*p, "density", density);
    setParam (*p, "mix", 1.0f);
    for (int i = 0; i < 2; ++i)
    {
        p->setRateAndBufferSizeDetails (rate, 512);
        p->prepareToPlay (rate, 512);
    }
    return p;
}

const char* toneName (int t) { return t == 0 ? "haze" : t == 1 ? "prism" : "pool"; }
} // namespace

// The shimmer reshapes the sound but keeps its level: the wet level match and
// the output gain bring it back to the input's energy.
TEST (ShimmerLevel, PinkNoiseKeepsItsEnergyInEveryTone)
{
    const double rate = 48000.0;
    const int latency = 2048, settle = 24000, span = 2 * 48000;
    const auto in = pinkNoise (latency + settle + span + 512, 77, 0.1f); // -20 dBFS
    for (int tone = 0; tone < 3; ++tone)
    {
        auto p = prepared (tone, 1.0f, 0.5f, rate);
        const auto out = run (*p, { in, in }, 512);
        const double ratioDb = 10.0 * std::log10 (energy (out[0], latency + settle, span)
                                                  / energy (in, settle, span));
        EXPECT_NEAR (ratioDb, 0.0, 1.5) << toneName (tone);
    }
}

// Below about 90 Hz the texture fades out: a low sine keeps its pitch.
TEST (ShimmerLevel, NoDetuneBelowNinetyHertz)
{
    const double rate = 48000.0;
    const int start = 2048 + 48000;
    const auto in = sine (start + measureLength + 512, 60.0, rate, 0.5f);
    for (int tone = 0; tone < 3; ++tone)
    {
        auto p = prepared (tone, 1.0f, 1.0f, rate);
        const auto out = run (*p, { in, in }, 512);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (peakFrequency (out[(size_t) c], start, rate, 40.0, 80.0), 60.0, 0.05)
                << toneName (tone) << " channel " << c;
    }
}
