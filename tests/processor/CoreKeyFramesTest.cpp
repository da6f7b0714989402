#include "Core.h"
#include "KeyTracker.h"
#include "Signals.h"
#include "SpectralEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using lumeth::dsp::Core;
using lumeth::dsp::KeyTracker;
using lumeth::dsp::ParamSnapshot;
using lumeth::dsp::SpectralEngine;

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

namespace
{
// Key mode as the two engines run it without staggered frames: the low band
// on the input, the full band between two rings of 3072 samples, both
// engines' frames falling in the same samples, the low band first.
struct PlainKeyMode
{
    std::unique_ptr<SpectralEngine> low = std::make_unique<SpectralEngine> (SpectralEngine::lowBandOrder);
    std::unique_ptr<SpectralEngine> full = std::make_unique<SpectralEngine> (SpectralEngine::fullBandOrder);
    std::unique_ptr<KeyTracker> tracker = std::make_unique<KeyTracker>();
    std::vector<float> pre[2], post[2];
    int index = 0;

    explicit PlainKeyMode (const ParamSnapshot& start)
    {
        setParameters (start);
        tracker->reset();
        full->prepare (rate, 2, tracker.get());
        low->prepare (rate, 2, tracker.get());
        for (int c = 0; c < 2; ++c)
        {
            pre[c].assign (3072, 0.0f);
            post[c].assign (3072, 0.0f);
        }
    }

    void setParameters (const ParamSnapshot& s)
    {
        full->setParameters (s);
        low->setParameters (s);
    }

    void process (float* const* io, int length)
    {
        for (int start = 0; start < length; start += 512)
        {
            const int len = std::min (512, length - start);
            std::vector<float> dry[2];
            float* lowIo[2];
            float* fullIo[2];
            for (int c = 0; c < 2; ++c)
            {
                dry[c].assign (io[c] + start, io[c] + start + len);
                lowIo[c] = dry[c].data();
                fullIo[c] = io[c] + start;
            }
            low->pushSamples (lowIo, 2, len);
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < len; ++j)
                    std::swap (fullIo[c][j], pre[c][(size_t) ((index + j) % 3072)]);
            full->pushSamples (fullIo, 2, len);
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < len; ++j)
                {
                    auto& slot = post[c][(size_t) ((index + j) % 3072)];
                    const float delayed = slot;
                    slot = fullIo[c][j];
                    fullIo[c][j] = dry[c][(size_t) j] + delayed;
                }
            index = (index + len) % 3072;
        }
    }
};
} // namespace

TEST (CoreKeyFrames, GivesTheOutputOfThePlainArrangementAlsoWhileParametersChange)
{
    // The staggered full band sees the same samples, the same low-band
    // hand-over and, frame by frame, the same parameters as the plain one.
    const int length = 36000, block = 100;
    auto input = keyModeInput (length);
    ParamSnapshot s;
    s.key = true;
    s.tone = 0;

    static Core core;
    core.prepare (rate, 2, s);
    PlainKeyMode plain (s);

    auto expected = input;
    for (int pos = 0, n = 0; pos < length; pos += block, ++n)
    {
        // Changes at block starts that the full band's frames reach at a
        // different block than the plain ones: 36, 20, 188 and 4 samples
        // after a full-band hop boundary, and one right on a boundary.
        if (n == 113) s.mix = 0.4f;
        if (n == 128) s.mask = 0x5AD;
        if (n == 205) { s.heat = 0.9f; s.lo = 150.0f; }
        if (n == 263) s.mutehi = true;
        if (n == 297) s.mix = 0.8f;
        core.setParameters (s);
        plain.setParameters (s);

        const int len = std::min (block, length - pos);
        float* a[] = { input[0].data() + pos, input[1].data() + pos };
        float* b[] = { expected[0].data() + pos, expected[1].data() + pos };
        core.process (a, 2, len);
        plain.process (b, len);
    }

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < (size_t) length; ++i)
            ASSERT_EQ (std::memcmp (&input[(size_t) c][i], &expected[(size_t) c][i], sizeof (float)), 0)
                << "channel " << c << ", sample " << i << ": " << input[(size_t) c][i] << " against " << expected[(size_t) c][i];
}

namespace
{
enum class Restart { prepare, keySwitch };

// Key mode on 20000 samples of `past` parameters (changing twice when
// `changing`), then a restart of the rings on `now`, then 36000 samples of key
// mode: the output after the restart.
std::vector<std::vector<float>> afterRestart (Core& core, Restart restart, bool changing)
{
    ParamSnapshot now;
    now.key = true;
    now.tone = 1;
    now.mix = 0.7f;
    ParamSnapshot past = now;
    if (changing)
        past.mix = 0.2f;

    const int block = 100;
    auto before = keyModeInput (20000);
    core.prepare (rate, 2, past);
    for (int pos = 0, n = 0; pos < 20000; pos += block, ++n)
    {
        if (changing && n == 50) { past.mix = 0.3f; past.lo = 400.0f; }
        if (changing && n == 120) { past.heat = 0.95f; past.mask = 0x5AD; }
        core.setParameters (past);
        float* p[] = { before[0].data() + pos, before[1].data() + pos };
        core.process (p, 2, block);
    }

    if (restart == Restart::prepare)
        core.prepare (rate, 2, now);
    else
    {
        // Key mode off and, once the switch has settled, on again.
        auto off = now;
        off.key = false;
        core.setParameters (off);
        auto gap = keyModeInput (9000);
        for (int pos = 0; pos < 9000; pos += block)
        {
            float* p[] = { gap[0].data() + pos, gap[1].data() + pos };
            core.process (p, 2, block);
        }
        EXPECT_EQ (core.switchState, Core::SwitchState::idle);
        EXPECT_FALSE (core.keyActive);
        core.setParameters (now);
    }

    auto io = keyModeInput (36000);
    for (int pos = 0; pos < 36000; pos += block)
    {
        core.setParameters (now);
        float* p[] = { io[0].data() + pos, io[1].data() + pos };
        core.process (p, 2, block);
    }
    return io;
}
} // namespace

TEST (CoreKeyFrames, AfterTheRingsRestartNoFrameReadsTheParametersOfBefore)
{
    // The same output after a restart whatever the parameters were before it:
    // the full band's first frames, which look back fullBandLag samples, find
    // the restarted history, not the snapshots of the past run.
    for (const auto restart : { Restart::prepare, Restart::keySwitch })
    {
        const char* what = restart == Restart::prepare ? "a prepare" : "a key switch";
        static Core steady, changed;
        const auto expected = afterRestart (steady, restart, false);
        const auto out = afterRestart (changed, restart, true);
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[(size_t) c].size(); ++i)
                ASSERT_EQ (std::memcmp (&out[(size_t) c][i], &expected[(size_t) c][i], sizeof (float)), 0)
                    << what << ", channel " << c << ", sample " << i << ": " << out[(size_t) c][i] << " against " << expected[(size_t) c][i];

        float peak = 0.0f;
        for (size_t i = 20000; i < expected[0].size(); ++i)
            peak = std::max (peak, std::abs (expected[0][i]));
        EXPECT_GT (peak, 0.1f) << what;
    }
}
