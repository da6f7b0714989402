/*
 * Checks what the processor reports to a host and how it behaves around prepareToPlay: latency,
 * accepted bus layouts, fixed properties, and processing with nothing prepared. Key mode reports
 * 8192 samples of latency instead of 2048, and the tests reach it by two routes: a parameter
 * change picked up by the next processBlock, and a state loaded before prepareToPlay. Some tests
 * also read the core's fields, because the output alone does not show whether a mode switch is
 * under way.
 */
#include "Signals.h"

#include <gtest/gtest.h>

using namespace lumeth::test;

TEST (Latency, FollowsTheKeySwitchInTheSameBlock)
{
    auto p = makePrepared();
    EXPECT_EQ (p->getLatencySamples(), 2048);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    setParam (*p, "key", 1);
    // The new latency is due when this call returns. The block has only 256 samples, so the report
    // cannot wait until audio has passed through the engine.
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getLatencySamples(), 8192);

    setParam (*p, "key", 0);
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getLatencySamples(), 2048);
}

TEST (Latency, AStateWithKeyOnLoadedBeforePrepareStartsInKeyModeWithoutSilence)
{
    juce::MemoryBlock state;
    {
        LumethProcessor source;
        setParam (source, "key", 1);
        source.getStateInformation (state);
    }

    LumethProcessor p;
    // The state goes in before prepareToPlay, so that preparing already finds key on and no mode
    // change is left for the first block.
    p.setStateInformation (state.getData(), (int) state.getSize());
    p.setRateAndBufferSizeDetails (48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 8192);
    EXPECT_TRUE (p.core.keyActive);

    const auto in = sine (20000, 200.0, 48000.0, 0.5f);
    const auto out = run (p, { in, in }, 512);
    EXPECT_EQ (p.core.switchState, lumeth::dsp::Core::SwitchState::idle);

    // A switch at the start would hold the output at 0 from sample 255 to
    // 12543 and fade it in until 13567: every 512 samples from the latency on
    // carry the sine instead.
    for (int from = 8192; from + 512 <= 14336; from += 512)
    {
        // A sine of amplitude 0.5 has a mean square of 0.125; the limit of 0.05 leaves room for
        // what the engine does to it, while a silent window gives 0 and fails. 512 samples hold
        // just over two periods of 240.
        double energy = 0.0;
        for (int i = from; i < from + 512; ++i)
            energy += out[0][(size_t) i] * out[0][(size_t) i];
        EXPECT_GT (energy / 512, 0.05) << "samples from " << from << ": no switch, so no silence after the latency";
    }
}

TEST (Layouts, MonoAndStereoMatchedOnlyWithAtMostTwoChannels)
{
    using Set = juce::AudioChannelSet;
    struct Row { Set in, out; bool ok; };
    // Equal channel sets are not enough, since 5.1 to 5.1 is refused for its channel count.
    const Row rows[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    LumethProcessor p;
    for (const auto& r : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (r.in);
        layout.outputBuses.add (r.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), r.ok)
            << r.in.getDescription() << " -> " << r.out.getDescription();
    }
}

TEST (Processor, FixedAnswers)
{
    LumethProcessor p;
    EXPECT_EQ (p.getName(), "Lumeth");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.5);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default") << "a program without a name fails hosts' validators";
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (Processor, ProcessingBeforePrepareIsHarmless)
{
    LumethProcessor p;
    juce::AudioBuffer<float> buffer (2, 1024);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            buffer.setSample (c, i, 0.25f);
    juce::MidiBuffer midi;

    // Nothing is prepared, so nothing runs: the input passes untouched, also
    // when "key" changes (no switch fades it).
    for (const float key : { 0.0f, 1.0f })
    {
        // The buffer is not refilled between passes: the second one processes what the first left,
        // so the 0.25 has to survive both calls.
        setParam (p, "key", key);
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.25f) << "key " << key << " channel " << c << " sample " << i;
    }
    EXPECT_EQ (p.core.switchState, lumeth::dsp::Core::SwitchState::idle);
}
