// The audio path must not touch the heap once prepared: not in steady state,
// not while MIDI notes change the key, and not across a key-mode switch,
// which re-prepares both engines on the audio thread. Only processBlock runs
// armed; parameters, MIDI events and input are set up between blocks, as a
// host's other threads would.

#include "AllocationTrap.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <tuple>

using namespace lumeth::test;
namespace trap = lumeth::test::trap;

namespace
{
constexpr double sampleRate = 48000.0;

// Several partials over the whole range plus a little noise, slowly
// swelling, so that peaks, key fitting and the shimmer all have work to do.
class TestSource
{
public:
    void fill (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i, ++t)
        {
            const double time = (double) t / sampleRate;
            const float swell = 0.6f + 0.4f * (float) std::sin (2.0 * M_PI * 0.7 * time);
            float s = 0.0f;
            for (double f : { 110.0, 164.8, 233.1, 440.0, 1046.5, 3520.0 })
                s += 0.1f * (float) std::sin (2.0 * M_PI * f * time);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, swell * s * (c == 0 ? 1.0f : 0.8f) + 0.02f * noise());
        }
    }

private:
    float noise()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float) (state >> 8) / (float) (1u << 24) * 2.0f - 1.0f;
    }

    std::int64_t t = 0;
    std::uint32_t state = 0x9E3779B9u;
};

// Every 3000 samples the held chord moves (note-offs, then note-ons), with a
// pitch bend that must be ignored and, now and then, an all-notes-off.
class MidiScript
{
public:
    void fill (juce::MidiBuffer& midi, std::int64_t blockStart, int numSamples)
    {
        midi.clear();
        for (std::int64_t s = nextEvent; s < blockStart + numSamples; s = nextEvent)
        {
            const int pos = (int) (s - blockStart);
            for (int note : chords[chord])
                add (midi, pos, 0x80, note, 0);
            if (step % 5 == 4)
                add (midi, pos, 0xB3, 123, 0);
            chord = (chord + 1) % 3;
            for (int note : chords[chord])
                add (midi, pos, 0x91, note, 90);
            add (midi, pos, 0xE0, 0, 64);
            ++step;
            nextEvent += 3000;
        }
    }

private:
    static void add (juce::MidiBuffer& midi, int pos, int status, int d1, int d2)
    {
        const std::uint8_t bytes[3] { (std::uint8_t) status, (std::uint8_t) d1, (std::uint8_t) d2 };
        midi.addEvent (bytes, 3, pos);
    }

    static constexpr int chords[3][3] { { 48, 52, 55 }, { 50, 53, 57 }, { 43, 59, 62 } };
    std::int64_t nextEvent = 100;
    int chord = 0;
    int step = 0;
};

// What one stretch of armed blocks did to the heap.
struct Tally
{
    trap::Counts counts;
    long blocksThatTouchedHeap = 0;
    long firstBlock = -1;
    std::string firstReport;
};

class AudioPath
{
public:
    AudioPath (int numChannels, int blockSize, bool keyOn, int tone)
        : channels (numChannels), block (blockSize), buffer (numChannels, blockSize)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);

        setParam (processor, "key", keyOn ? 1.0f : 0.0f);
        setParam (processor, "midi", 1.0f);
        setParam (processor, "tone", (float) tone);
        processor.setRateAndBufferSizeDetails (sampleRate, block);
        processor.prepareToPlay (sampleRate, block);

        midi.ensureSize (4096);
    }

    // Runs whole blocks covering at least numSamples; only processBlock is armed.
    Tally run (long numSamples)
    {
        Tally tally;
        for (long done = 0; done < numSamples; done += block, ++blockIndex)
        {
            source.fill (buffer);
            script.fill (midi, position, block);
            position += block;

            trap::Armed armed;
            processor.processBlock (buffer, midi);
            const auto counts = armed.release();

            if (counts.total() == 0)
                continue;
            tally.counts.allocations += counts.allocations;
            tally.counts.releases += counts.releases;
            if (tally.blocksThatTouchedHeap++ == 0)
            {
                tally.firstBlock = blockIndex;
                tally.firstReport = trap::firstCallReport();
            }
        }
        return tally;
    }

    LumethProcessor processor;

private:
    int channels, block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    TestSource source;
    MidiScript script;
    std::int64_t position = 0;
    long blockIndex = 0;
};

void expectNoHeap (const Tally& t, const char* stretch)
{
    EXPECT_EQ (t.counts.allocations, 0) << stretch;
    EXPECT_EQ (t.counts.releases, 0) << stretch;
    if (t.counts.total() != 0)
        ADD_FAILURE() << stretch << ": " << t.blocksThatTouchedHeap << " blocks touched the heap, the first at block "
                      << t.firstBlock << "\n" << t.firstReport;
}

// Long enough for several frames of the low-band engine (8192 points every
// 2048 samples) besides many of the full-band engine.
constexpr long steadyStretch = 5 * 8192;
// Fade-out, the longer of the two silences and the fade-in, then the new path
// settling in.
constexpr long switchStretch = 256 + 12288 + 1024 + steadyStretch;
} // namespace

TEST (AllocationTrap, CountsAnArmedCallAndOnlyOnTheArmedThread)
{
    if (! trap::available())
        GTEST_SKIP() << "sanitizer build: the heap belongs to the sanitizer runtime";

    // Stored through volatile pointers so that the compiler cannot drop the
    // new/delete or malloc/free pairs.
    static int* volatile object;
    static void* volatile block;

    trap::Counts unarmed;
    {
        trap::Armed armed;
        unarmed = armed.release();
        object = new int (3);
        delete object;
    }
    EXPECT_EQ (unarmed.total(), 0);

    trap::arm();
    object = new int (4);
    const auto afterNew = trap::disarm();
    const auto report = trap::firstCallReport();
    EXPECT_EQ (afterNew.allocations, 1);
    EXPECT_NE (report.find ("operator new"), std::string::npos) << report;

    trap::arm();
    delete object;
    block = std::malloc (100);
    std::free (block);
    {
        juce::HeapBlock<float> heap (64);   // JUCE's own containers reach malloc directly
        block = heap.get();
    }
    const auto cHeap = trap::disarm();
    EXPECT_EQ (cHeap.allocations, 2);
    EXPECT_EQ (cHeap.releases, 3);

    // Only the armed thread counts: another thread's calls made while this
    // one is armed are not seen.
    std::atomic<int> stage { 0 };
    std::thread other ([&]
    {
        while (stage.load() == 0) std::this_thread::yield();
        object = new int (5);
        delete object;
        stage.store (2);
    });
    trap::arm();
    stage.store (1);
    while (stage.load() != 2) std::this_thread::yield();
    const auto elsewhere = trap::disarm();
    other.join();
    EXPECT_EQ (elsewhere.total(), 0);
}

class ProcessBlockHeap : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P (ProcessBlockHeap, NoHeapCallInSteadyStateOrAcrossKeySwitches)
{
    if (! trap::available())
        GTEST_SKIP() << "sanitizer build: the heap belongs to the sanitizer runtime";

    const auto [channels, block, keyAtStart] = GetParam();
    const int tone = (block / 64) % 3;
    AudioPath path (channels, block, keyAtStart, tone);
    ASSERT_EQ (path.processor.core.keyActive, keyAtStart);

    expectNoHeap (path.run (steadyStretch), "first mode, steady");

    setParam (path.processor, "key", keyAtStart ? 0.0f : 1.0f);
    expectNoHeap (path.run (switchStretch), "switch and second mode");
    ASSERT_EQ (path.processor.core.keyActive, ! keyAtStart) << "the switch did not complete";
    ASSERT_EQ (path.processor.core.switchState, lumeth::dsp::Core::SwitchState::idle);

    setParam (path.processor, "key", keyAtStart ? 1.0f : 0.0f);
    expectNoHeap (path.run (switchStretch), "switch back and first mode");
    ASSERT_EQ (path.processor.core.keyActive, keyAtStart) << "the switch back did not complete";
    ASSERT_EQ (path.processor.core.switchState, lumeth::dsp::Core::SwitchState::idle);
}

INSTANTIATE_TEST_SUITE_P (ChannelsBlocksAndStartMode, ProcessBlockHeap,
    ::testing::Combine (::testing::Values (1, 2),
                        ::testing::Values (1, 64, 512, 1300, 4096),
                        ::testing::Bool()),
    [] (const auto& info)
    {
        return std::string (std::get<0> (info.param) == 1 ? "mono" : "stereo")
               + "_block" + std::to_string (std::get<1> (info.param))
               + (std::get<2> (info.param) ? "_keyOn" : "_keyOff");
    });

// A host may prepare again with the same rate and channel count; the engine
// container then refills its storage in place.
TEST (ProcessBlockHeap, ReprepareWithUnchangedSizesReusesStorage)
{
    if (! trap::available())
        GTEST_SKIP() << "sanitizer build: the heap belongs to the sanitizer runtime";

    for (int channels : { 1, 2 })
        for (bool keyOn : { false, true })
        {
            AudioPath path (channels, 512, keyOn, 1);
            path.run (4 * 2048);

            trap::Armed armed;
            path.processor.core.prepare (sampleRate, channels);
            const auto counts = armed.release();
            EXPECT_EQ (counts.total(), 0) << channels << " channels, key " << keyOn << "\n"
                                          << trap::firstCallReport();
        }
}
