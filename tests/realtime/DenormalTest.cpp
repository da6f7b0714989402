// Subnormal floats make every operation on them many times slower on x86.
// processBlock runs with flush-to-zero and denormals-are-zero, so neither
// subnormal input nor the decaying tails inside the engines may ever reach
// the output as subnormal values; and the caller's floating-point mode is
// the same after the call as before it.

#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <tuple>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
 #define LUMETH_HAS_MXCSR 1
#endif

using namespace lumeth::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int length = 60000;   // beyond the 8192 key-mode latency plus settling

struct InputKind
{
    const char* name;
    std::function<Signal()> make;
};

Signal subnormalNoise (unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Signal s ((size_t) length);
    for (auto& v : s)
        v = 1e-39f * dist (gen);
    return s;
}

// A loud chord that stops dead: the overlap-add, smoothing and shimmer
// tails then decay towards zero through the subnormal range.
Signal burstThenSilence()
{
    Signal s ((size_t) length, 0.0f);
    for (int i = 0; i < 12000; ++i)
        for (double f : { 220.0, 277.2, 329.6, 2000.0 })
            s[(size_t) i] += 0.2f * (float) std::sin (2.0 * M_PI * f * i / sampleRate);
    return s;
}

const InputKind inputKinds[] = {
    { "constantSubnormal", [] { return Signal ((size_t) length, 1e-40f); } },
    { "subnormalNoise", [] { return subnormalNoise (3); } },
    { "tinySine", [] { return sine (length, 440.0, sampleRate, 1e-36f); } },
    { "tinyNoise", [] { return whiteNoise (length, 5, 3e-37f); } },
    { "burstThenSilence", burstThenSilence },
};

std::unique_ptr<LumethProcessor> makeProcessor (bool keyOn)
{
    auto p = std::make_unique<LumethProcessor>();
    setParam (*p, "key", keyOn ? 1.0f : 0.0f);
    p->setRateAndBufferSizeDetails (sampleRate, 512);
    p->prepareToPlay (sampleRate, 512);
    return p;
}
} // namespace

class SubnormalOutput : public ::testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P (SubnormalOutput, NeverLeavesTheProcessor)
{
    const auto [kindIndex, keyOn] = GetParam();
    const auto& kind = inputKinds[kindIndex];
    auto p = makeProcessor (keyOn);

    const auto in = kind.make();
    const auto out = run (*p, { in, in }, 512);

    for (size_t c = 0; c < out.size(); ++c)
    {
        int subnormals = 0, first = -1;
        for (int i = 0; i < length; ++i)
        {
            const float v = out[c][(size_t) i];
            ASSERT_TRUE (std::isfinite (v)) << "channel " << c << " sample " << i;
            if (std::fpclassify (v) == FP_SUBNORMAL && subnormals++ == 0)
                first = i;
        }
        EXPECT_EQ (subnormals, 0) << "channel " << c << ", first at sample " << first
                                  << (first >= 0 ? " value " + std::to_string (out[c][(size_t) first]) : "");
    }
}

INSTANTIATE_TEST_SUITE_P (InputsAndKeyMode, SubnormalOutput,
    ::testing::Combine (::testing::Range (0, (int) std::size (inputKinds)), ::testing::Bool()),
    [] (const auto& info)
    {
        return std::string (inputKinds[std::get<0> (info.param)].name)
               + (std::get<1> (info.param) ? "_keyOn" : "_keyOff");
    });

#if LUMETH_HAS_MXCSR
// Flush-to-zero (bit 15) and denormals-are-zero (bit 6) hold only during
// processBlock: whatever mode the caller had comes back afterwards.
TEST (SubnormalOutput, CallersFloatingPointModeIsRestored)
{
    constexpr unsigned ftzDaz = 0x8040;
    const unsigned original = _mm_getcsr();

    for (bool keyOn : { false, true })
    {
        auto p = makeProcessor (keyOn);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto noise = whiteNoise (512, 9, 0.3f);

        for (unsigned callerBits : { 0u, ftzDaz })
            for (int block = 0; block < 8; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, noise.data(), 512);
                const unsigned before = (original & ~ftzDaz) | callerBits;
                _mm_setcsr (before);
                p->processBlock (buffer, midi);
                const unsigned after = _mm_getcsr();
                _mm_setcsr (original);
                ASSERT_EQ (after & ftzDaz, callerBits) << "key " << keyOn << " block " << block;
            }
    }
}
#endif
