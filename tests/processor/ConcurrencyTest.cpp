#include "Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace lumeth::test;

// The host's threads move parameters, save and load states and read the key
// while the audio thread processes. Built with ThreadSanitizer this shows any
// data race between them; in every build the output must stay clean.
TEST (Concurrency, ParametersAndStateChangeWhileAudioRuns)
{
    auto p = makePrepared (48000.0, 2, 256);
    juce::MemoryBlock initial;
    p->getStateInformation (initial);

    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        std::mt19937 gen (5);
        std::uniform_real_distribution<float> v (0.0f, 1.0f);
        auto& params = p->getParameters();
        for (int i = 0; ! stop.load() && i < 4000; ++i)
        {
            params[(int) (gen() % (unsigned) params.size())]->setValueNotifyingHost (v (gen));
            if (i % 50 == 0)
            {
                juce::MemoryBlock m;
                p->getStateInformation (m);
                p->setStateInformation (i % 100 == 0 ? initial.getData() : m.getData(),
                                        (int) (i % 100 == 0 ? initial.getSize() : m.getSize()));
            }
            if (i % 20 == 0)
            {
                p->setCustomMask ((int) (gen() % 5000));
                (void) p->currentKeyMask();
            }
            std::this_thread::yield();
        }
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto noise = whiteNoise (256, 3, 0.5f);
    bool clean = true;
    for (int block = 0; block < 1500; ++block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise.data(), 256);
        p->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                clean = clean && std::isfinite (buffer.getSample (c, i));
    }
    stop = true;
    host.join();
    EXPECT_TRUE (clean);
}

// "midi" flipping on the host's thread between the audio thread's reads must
// never give a block the MIDI key's mask with the scale's root or the other
// way round: each snapshot takes both from one rule.
TEST (Concurrency, ASnapshotsMaskAndRootComeFromOneRuleWhileMidiFlips)
{
    auto p = makePrepared (48000.0, 2, 256);
    setParam (*p, "root", 0.0f);
    setParam (*p, "scale", 0.0f);
    p->midiKeyMask.store (0x244);   // D F# A held: root D
    p->midiRoot.store (2);
    const int scaleMask = lumeth::scaleMask (0, 0);
    ASSERT_NE (scaleMask, 0x244);

    auto* midi = p->parameters.getRawParameterValue ("midi");
    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (float v = 1.0f; ! stop.load(); v = 1.0f - v)
            midi->store (v);
    });

    // At least 200,000 snapshots, and on until each rule was seen a hundred
    // times: on a loaded machine the flipping thread may not run for a while.
    // Yielding now and then gives it the chance.
    long mixed = 0, fromMidi = 0, fromScale = 0;
    for (long i = 0; i < 200000 || ((fromMidi < 100 || fromScale < 100) && i < 200000000); ++i)
    {
        if (i % 4096 == 0)
            std::this_thread::yield();
        const auto s = p->snapshotParameters();
        if (s.mask == 0x244 && s.root == 2)
            ++fromMidi;
        else if (s.mask == scaleMask && s.root == 0)
            ++fromScale;
        else
            ++mixed;
    }
    stop = true;
    host.join();
    EXPECT_EQ (mixed, 0);
    EXPECT_GT (fromMidi, 0);
    EXPECT_GT (fromScale, 0);
}
