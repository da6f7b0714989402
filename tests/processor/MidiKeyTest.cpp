/*
 * Feeds raw MIDI bytes to the processor in short silent blocks and reads back the key it derives:
 * a mask with one bit per pitch class (note modulo 12, C is bit 0) and a root. The processor
 * carries its held notes and last key from block to block, so the order of the blocks matters
 * within a test. One test follows the key further, into the target of the core's full band.
 */
#include "Signals.h"

#include <gtest/gtest.h>

using lumeth::test::makePrepared;

namespace
{
struct Event { juce::uint8 bytes[3]; int size; };

// Channels count from 0 here and go into the low four bits of the status byte, so channel 15 gives
// 0x9F.
Event noteOn (int note, int velocity = 100, int channel = 0) { return { { (juce::uint8) (0x90 | channel), (juce::uint8) note, (juce::uint8) velocity }, 3 }; }
Event noteOff (int note, int channel = 0) { return { { (juce::uint8) (0x80 | channel), (juce::uint8) note, 0 }, 3 }; }
Event controller (int number, int channel = 0) { return { { (juce::uint8) (0xB0 | channel), (juce::uint8) number, 0 }, 3 }; }

void sendBlock (LumethProcessor& p, const std::vector<Event>& events)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    // Each event gets its own sample position, which fixes their order; a block of 64 samples has
    // room for 64 events.
    int pos = 0;
    for (const auto& e : events)
        midi.addEvent (e.bytes, e.size, pos++);
    p.processBlock (buffer, midi);
}

struct Step
{
    std::vector<Event> events;
    int mask, root;
};
} // namespace

TEST (MidiKey, HeldNotesDecideTheKeyAndOutliveTheirRelease)
{
    // The steps run on one processor and build on each other. Step 2 releases G with a note-on of
    // velocity 0, and D alone in step 3 proves that nothing was still held. The controllers arrive
    // on other channels than the held notes, yet the following notes stand alone in the mask: E
    // and C are gone when C# gives 0x002.
    const std::vector<Step> steps = {
        { {}, 0, 0 },                                                   // nothing held yet
        { { noteOn (60), noteOn (64), noteOn (67) }, 0x091, 0 },        // C E G
        { { noteOff (60), noteOff (64), noteOn (67, 0) }, 0x091, 0 },   // all released: kept
        { { noteOn (62) }, 0x004, 2 },                                  // D alone
        { { noteOff (62), noteOn (52), noteOn (72) }, 0x011, 4 },       // root is the lowest note
        { { controller (123, 5) }, 0x011, 4 },                          // all notes off: key kept
        { { noteOn (61, 90, 15) }, 0x002, 1 },                          // any channel counts
        { { controller (120, 3), noteOn (69) }, 0x200, 9 },             // all sound off, then A
    };

    auto p = makePrepared();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        sendBlock (*p, steps[i].events);
        EXPECT_EQ (p->midiKeyMask.load(), steps[i].mask) << "step " << i;
        EXPECT_EQ (p->midiRoot.load(), steps[i].root) << "step " << i;
    }
}

TEST (MidiKey, ANoteHeldInABlockDecidesThatBlocksKey)
{
    auto p = makePrepared();
    lumeth::test::setParam (*p, "midi", 1);
    EXPECT_EQ (p->snapshotParameters().mask, 0xAB5) << "no note yet: the scale key";
    sendBlock (*p, { noteOn (62), noteOn (66), noteOn (69) });
    // The notes arrive in the same block whose target is checked, so processBlock has to read the
    // MIDI before it hands the key to the engine. 62, 66 and 69 are D, F# and A, bits 2, 6 and 9.
    EXPECT_EQ (p->core.fullBand.target.mask, (1 << 2) | (1 << 6) | (1 << 9));
    EXPECT_EQ (p->core.fullBand.target.root, 2);
}

TEST (MidiKey, MalformedNoteNumbersAreIgnored)
{
    auto p = makePrepared();
    // Raw three-byte messages whose data bytes break the MIDI rules.
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    juce::MidiBuffer midi;
    const juce::uint8 badOn[] = { 0x90, 200, 100 };
    const juce::uint8 badOff[] = { 0x80, 255, 0 };
    const juce::uint8 shortOn[] = { 0x90 };
    midi.addEvent (badOn, 3, 0);
    midi.addEvent (badOff, 3, 1);
    midi.addEvent (shortOn, 1, 2);
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->midiKeyMask.load(), 0);

    // A valid E must give bit 4 alone. Had note 200 been taken as held, bit 8 (200 modulo 12)
    // would show up as well.
    sendBlock (*p, { noteOn (64) });
    EXPECT_EQ (p->midiKeyMask.load(), 0x010);
}

TEST (MidiKey, NeitherPrepareNorStateLoadingTouchTheMidiKey)
{
    auto p = makePrepared();
    sendBlock (*p, { noteOn (62) });
    juce::MemoryBlock state;
    p->getStateInformation (state);
    p->prepareToPlay (44100.0, 512);
    p->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (p->midiKeyMask.load(), 0x004);
    EXPECT_EQ (p->midiRoot.load(), 2);
}
