#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace lumeth::test;

namespace
{
struct SweepCase { double rate; int block; bool key; int tone; };

std::string caseName (const ::testing::TestParamInfo<SweepCase>& info)
{
    const auto& c = info.param;
    return std::to_string ((int) c.rate) + "Hz_block" + std::to_string (c.block) + (c.key ? "_keyOn" : "_keyOff")
           + "_tone" + std::to_string (c.tone);
}

std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    for (double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
        for (int block : { 1, 16, 64, 512, 1024, 4096 })
            for (bool key : { false, true })
                for (int tone : { 0, 1, 2 })
                    cases.push_back ({ rate, block, key, tone });
    return cases;
}

// A parameter move as a host's automation would send it: any parameter, any
// value in its range (switches and choices included, so "key" toggles too).
void randomMove (LumethProcessor& p, std::mt19937& gen)
{
    auto& params = p.getParameters();
    std::uniform_int_distribution<int> which (0, params.size() - 1);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    params[which (gen)]->setValueNotifyingHost (value (gen));
}

struct Counts { long nonFinite = 0, denormal = 0; float peak = 0.0f; };

void count (const juce::AudioBuffer<float>& b, int n, Counts& c)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < n; ++i)
        {
            const float v = b.getSample (ch, i);
            if (! std::isfinite (v)) ++c.nonFinite;
            else if (std::fpclassify (v) == FP_SUBNORMAL) ++c.denormal;
            else c.peak = std::max (c.peak, std::abs (v));
        }
}
} // namespace

class HostSweep : public ::testing::TestWithParam<SweepCase> {};

// What a plug-in validator does to a processor: odd rates and block sizes,
// automation everywhere, a second prepare without release, a block larger
// than announced. Nothing may come out that is not a normal finite number.
TEST_P (HostSweep, SurvivesAutomationAndOddBlocksWithCleanOutput)
{
    const auto c = GetParam();
    LumethProcessor p;
    setParam (p, "key", c.key ? 1.0f : 0.0f);
    setParam (p, "tone", (float) c.tone);
    p.setRateAndBufferSizeDetails (c.rate, c.block);
    p.prepareToPlay (c.rate, c.block);
    p.prepareToPlay (c.rate, c.block); // twice, without releaseResources

    std::mt19937 gen ((unsigned) (c.rate + c.block * 7 + c.tone * 3 + c.key));
    const int total = (int) (c.rate * 0.6);
    const auto noise = whiteNoise (total, 11, 0.5f);
    const int movesEvery = std::max (1, 32 / c.block);

    juce::AudioBuffer<float> buffer (2, c.block * 2 + 1);
    juce::MidiBuffer midi;
    Counts counts;
    int blockIndex = 0;
    for (int pos = 0; pos < total; ++blockIndex)
    {
        // Every 50th block is larger than prepared.
        const int n = std::min (total - pos, blockIndex % 50 == 49 ? c.block * 2 + 1 : c.block);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, noise[(size_t) (pos + i)] * (ch == 0 ? 1.0f : -0.7f));
        if (blockIndex % movesEvery == 0)
            randomMove (p, gen);
        p.processBlock (buffer, midi);
        count (buffer, n, counts);
        pos += n;
    }
    EXPECT_EQ (counts.nonFinite, 0);
    EXPECT_EQ (counts.denormal, 0);
    EXPECT_LT (counts.peak, 16.0f);

    // State saved after the automation restores byte for byte.
    juce::MemoryBlock saved, again;
    p.getStateInformation (saved);
    LumethProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    restored.getStateInformation (again);
    EXPECT_EQ (saved, again);
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksModesTones, HostSweep, ::testing::ValuesIn (sweepCases()), caseName);
