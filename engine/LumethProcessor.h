#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Core.h"
#include "DemoLoop.h"
#include "Parameters.h"

#include <array>
#include <atomic>

// The audio processor that both deliverables run.
class LumethProcessor : public juce::AudioProcessor
{
public:
    LumethProcessor();
    ~LumethProcessor() override;

    const juce::String getName() const override { return "Lumeth"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    // Tells the host to expect up to half a second of output after the input stops.
    double getTailLengthSeconds() const override { return 0.5; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Validators expect every program to carry a name; nothing stored uses it.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Key in force: held MIDI notes, then the custom scale, then root + scale.
    int currentKeyMask() const;
    // Message thread: stores the custom scale, held to 1..4095, and tells the
    // host when it changed.
    void setCustomMask (int mask);
    lumeth::dsp::ParamSnapshot snapshotParameters() const;

    bool isDemoMode() const noexcept { return demoMode; }

    // Owns the atomics that raw points to, so those pointers are valid as long as this tree is.
    juce::AudioProcessorValueTreeState parameters;
    lumeth::dsp::Core core;

    // Bit n stands for pitch class n. Releasing every note leaves the last non-empty set here, so
    // 0 means that none has been held yet.
    std::atomic<std::uint16_t> midiKeyMask { 0 };
    // Pitch class of the lowest held note, meaningful only once midiKeyMask is non-zero.
    std::atomic<int> midiRoot { 0 };
    // Starts as the major pattern on c (bits 0, 2, 4, 5, 7, 9, 11), the same value readState uses
    // when a state has no mask.
    std::atomic<int> customMask { 0xAB5 };

private:
    struct Key { int mask, root; };
    Key keyInForce() const;
    void updateHeldNotes (const juce::MidiBuffer& midi);
    void applyDemoSettings (double sampleRate);
    float rawValue (lumeth::Param p) const { return raw[(size_t) p]->load(); }
    float sanitised (lumeth::Param p) const;
    bool switchOn (lumeth::Param p) const { return sanitised (p) > 0.5f; }
    int choiceIndex (lumeth::Param p) const { return (int) sanitised (p); }
    void renderDemoSignal (juce::AudioBuffer<float>& buffer);

    // Raw values, cached once: reading them never searches the tree.
    std::array<std::atomic<float>*, lumeth::numParams> raw {};

    // Plain units, not normalised; fallback is the parameter's default.
    struct Bounds { float low, high, fallback; };
    std::array<Bounds, lumeth::numParams> bounds {};
    // Indexed by MIDI note number and kept across blocks, since a note may be released many blocks
    // after it began.
    std::array<bool, 128> heldNotes {};

    bool demoMode = false;
    lumeth::DemoLoop demo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumethProcessor)
};
