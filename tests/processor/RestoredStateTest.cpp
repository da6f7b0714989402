// A state restored before the one prepare a host makes is in force from the
// first sample: the engines start on it instead of gliding to it.

#include "Signals.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumeth::test;

namespace
{
juce::MemoryBlock stateWith (std::initializer_list<std::pair<const char*, float>> values)
{
    LumethProcessor source;
    for (const auto& [id, value] : values)
        setParam (source, id, value);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

std::unique_ptr<LumethProcessor> restoredAndPrepared (const juce::MemoryBlock& state, int block, int prepares = 1)
{
    auto p = makeWithChannels (2);
    p->setStateInformation (state.getData(), (int) state.getSize());
    p->setRateAndBufferSizeDetails (48000.0, block);
    for (int i = 0; i < prepares; ++i)
        p->prepareToPlay (48000.0, block);
    return p;
}

void expectDelayedCopy (const Stereo& out, const Stereo& in, int latency, int from, float tolerance)
{
    for (size_t ch = 0; ch < in.size(); ++ch)
        for (int i = from; i < (int) in[ch].size(); ++i)
        {
            const float expected = i >= latency ? in[ch][(size_t) (i - latency)] : 0.0f;
            ASSERT_NEAR (out[ch][(size_t) i], expected, tolerance) << "channel " << ch << " sample " << i;
        }
}
}

TEST (RestoredState, AMixZeroStatePlaysDryFromTheFirstSampleAfterOnePrepare)
{
    for (const int block : { 512, 333, 1 })
    {
        SCOPED_TRACE (block);
        const auto p = restoredAndPrepared (stateWith ({ { "mix", 0.0f }, { "heat", 1.0f } }), block);
        ASSERT_EQ (p->getLatencySamples(), 2048);

        const int length = 16000;
        const Stereo in { impulseTrain (length, 100), impulseTrain (length, 900) };
        expectDelayedCopy (run (*p, in, block), in, 2048, 0, 1e-5f);
    }
}

// In key mode the low band's crossover share fades in over its first frames
// whatever the mix, and the two paths only sum to the input once it has (and
// then up to the crossover's ringing on impulses); so from the first sample
// the output is that of engines that held the restored values all along (a
// second prepare), and the dry input once the fade is done.
TEST (RestoredState, AMixZeroStateWithKeyOnStartsOnTheRestoredValues)
{
    const auto state = stateWith ({ { "mix", 0.0f }, { "heat", 1.0f }, { "key", 1.0f } });
    const int length = 60000;
    const Stereo in { impulseTrain (length, 100), impulseTrain (length, 900) };

    const auto reference = run (*restoredAndPrepared (state, 512, 2), in, 512);
    for (const int block : { 512, 1300 })
    {
        SCOPED_TRACE (block);
        const auto p = restoredAndPrepared (state, block);
        ASSERT_EQ (p->getLatencySamples(), 8192);
        ASSERT_TRUE (p->core.keyActive);

        const auto out = run (*p, in, block);
        for (size_t ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_NEAR (out[ch][(size_t) i], reference[ch][(size_t) i], 1e-6f) << "channel " << ch << " sample " << i;
        expectDelayedCopy (out, in, 8192, 40000, 1e-3f);
    }
}
