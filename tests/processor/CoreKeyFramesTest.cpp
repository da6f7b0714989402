#include "Core.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using lumeth::dsp::Core;
using lumeth::dsp::ParamSnapshot;

namespace
{
constexpr double rate = 48000.0;

// Key mode on from the start, a stereo mix of two tones and noise, so both
// engines, the key tracker and the crossover hand-over all take part.
std::vector<std::vector<float>> keyModeInput (int length)
{
    const auto a = lumeth::test::sine (length, 220.0, rate, 0.3f);
    const auto b = lumeth::test::sine (length, 331.0, rate, 0.2f);
    const auto n0 = lumeth::test::whiteNoise (length, 5, 0.05f);
    const auto n1 = lumeth::test::whiteNoise (length, 6, 0.05f);
    std::vector<std::vector<float>> in (2, std::vector<float> ((size_t) length));
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        in[0][i] = a[i] + b[i] + n0[i];
        in[1][i] = a[i] - b[i] + n1[i];
    }
    return in;
}

void prepareKeyMode (Core& core)
{
    ParamSnapshot s;
    s.key = true;
    s.tone = 2;
    core.prepare (rate, 2, s);
}

std::vector<std::vector<float>> runInBlocks (int blockSize, std::vector<std::vector<float>> io)
{
    static Core core;   // large; one instance re-prepared for every run
    prepareKeyMode (core);
    const int length = (int) io[0].size();
    for (int pos = 0; pos < length; pos += blockSize)
    {
        float* p[] = { io[0].data() + pos, io[1].data() + pos };
        core.process (p, 2, std::min (blockSize, length - pos));
    }
    return io;
}
} // namespace

TEST (CoreKeyFrames, NoBlockShorterThanHalfAHopCarriesAFrameOfBothEngines)
{
    // A host block is met or missed as a whole: the full band's frames fall
    // between the low band's, never in the same block of up to 255 samples.
    const auto input = keyModeInput (30000);
    for (int blockSize : { 1, 64, 100, 255 })
    {
        static Core core;
        prepareKeyMode (core);
        auto io = input;
        int lowFrames = 0, fullFrames = 0;
        for (int pos = 0; pos + blockSize <= (int) io[0].size(); pos += blockSize)
        {
            const int lowBefore = core.lowBand.hopCounter, fullBefore = core.fullBand.hopCounter;
            float* p[] = { io[0].data() + pos, io[1].data() + pos };
            core.process (p, 2, blockSize);
            // Blocks are shorter than a hop, so a frame shows as a wrap of the counter.
            const bool low = core.lowBand.hopCounter < lowBefore;
            const bool full = core.fullBand.hopCounter < fullBefore;
            lowFrames += low;
            fullFrames += full;
            ASSERT_FALSE (low && full) << "block of " << blockSize << " at sample " << pos;
        }
        // Both engines did run their frames: one every 2048 and every 512 samples.
        EXPECT_GE (lowFrames, 30000 / 2048 - 1) << blockSize;
        EXPECT_GE (fullFrames, 30000 / 512 - 2) << blockSize;
    }
}

TEST (CoreKeyFrames, OutputDoesNotDependOnTheHostBlockSize)
{
    // The full band's frames read what the latest low-band frame published;
    // however a block cuts the two engines' frames, each frame sees the same.
    const auto input = keyModeInput (36000);
    const auto reference = runInBlocks (64, input);
    for (int blockSize : { 1, 300, 1000, 4096 })
    {
        const auto out = runInBlocks (blockSize, input);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[(size_t) c].size(); ++i)
                ASSERT_EQ (std::memcmp (&out[(size_t) c][i], &reference[(size_t) c][i], sizeof (float)), 0)
                    << "block of " << blockSize << ", channel " << c << ", sample " << i;
    }
    // The output is not trivially silent.
    float peak = 0.0f;
    for (size_t i = 9000; i < reference[0].size(); ++i)
        peak = std::max (peak, std::abs (reference[0][i]));
    EXPECT_GT (peak, 0.1f);
}
