/*
 * Stands between the host and the audio core. Each block first takes in the MIDI notes, because
 * they may decide the key, then gives the core a snapshot of the parameters and lets it process
 * the buffer in place. The snapshot holds values forced into range and one key chosen by
 * keyInForce. The custom mask is no parameter: it lives in an atomic and as a property of the
 * state tree. In demo mode a test loop replaces the input and the output is silenced.
 */
#include "LumethProcessor.h"
#include "LumethEditor.h"

#include "PluginState.h"
#include "TextNumber.h"

#include <cmath>

using lumeth::Param;

LumethProcessor::LumethProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "lumeth", lumeth::createParameterLayout())
{
    for (size_t i = 0; i < lumeth::numParams; ++i)
    {
        const auto* id = lumeth::ParamIds::all[i];
        // The pointers are kept so that reading a value later needs no search by id.
        raw[i] = parameters.getRawParameterValue (id);
        const auto* param = parameters.getParameter (id);
        jassert (raw[i] != nullptr && param != nullptr);
        const auto& range = param->getNormalisableRange();
        // getDefaultValue is normalised to 0..1, while the raw values are in plain units, so the
        // default is converted before it can serve as a fallback.
        bounds[i] = { range.start, range.end, range.convertFrom0to1 (param->getDefaultValue()) };
    }
}

float LumethProcessor::sanitised (Param p) const
{
    // Every value reaching the engine is finite and inside its parameter's
    // range: a non-finite value (from a damaged state, say) counts as the
    // parameter's default.
    const float v = rawValue (p);
    const auto& b = bounds[(size_t) p];
    // Tested before the clamp, because comparisons with NaN are false and jlimit would let it
    // through.
    if (! std::isfinite (v))
        return b.fallback;
    return juce::jlimit (b.low, b.high, v);
}

LumethProcessor::~LumethProcessor() = default;

void LumethProcessor::prepareToPlay (double sampleRate, int)
{
    // The engines start on the parameters in force (a state restored before
    // this call included), not on whatever snapshot they held before.
    core.prepare (sampleRate, getTotalNumOutputChannels(), snapshotParameters());
    setLatencySamples (lumeth::dsp::Core::latencyFor (core.keyActive));
    // The core has already taken its snapshot, so parameters changed here reach it with the next
    // block.
    applyDemoSettings (sampleRate);
}

void LumethProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // Output channels without an input may hold leftover data when the host passes them in, so
    // they are cleared before use.
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        if (c < buffer.getNumChannels())
            buffer.clear (c, 0, numSamples);

    updateHeldNotes (midi);

    core.setParameters (snapshotParameters());
    // Cheap to call on every block: JUCE tells the host only when the number changes.
    setLatencySamples (lumeth::dsp::Core::latencyFor (core.keyRequested));

    if (demoMode)
        renderDemoSignal (buffer);

    core.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);

    // The core has worked on the loop by now; only what the host would play is wiped.
    if (demoMode)
        buffer.clear();
}

void LumethProcessor::updateHeldNotes (const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 1)
            continue;

        // Dropping the low four bits removes the channel, so all channels share one note table.
        const int status = data[0] & 0xF0;
        const int d1 = metadata.numBytes > 1 ? data[1] : -1;
        // A missing velocity reads as 0, which makes a cut note-on count as a note-off.
        const int d2 = metadata.numBytes > 2 ? data[2] : 0;

        // A malformed event whose note number is missing or outside 0..127
        // must never index the note table: it is ignored.
        const bool validNote = d1 >= 0 && d1 < 128;

        // In MIDI a note-on with velocity 0 means note-off, so it falls to the branch below.
        if (status == 0x90 && d2 > 0)
        {
            if (validNote)
                heldNotes[(size_t) d1] = true;
        }
        else if (status == 0x80 || status == 0x90)
        {
            if (validNote)
                heldNotes[(size_t) d1] = false;
        }
        else if (status == 0xB0 && (d1 == 123 || d1 == 120))
        {
            // Controllers 123 and 120 are All Notes Off and All Sound Off.
            heldNotes.fill (false);
        }
    }

    int mask = 0;
    int lowest = -1;
    for (int n = 0; n < 128; ++n)
    {
        if (! heldNotes[(size_t) n])
            continue;
        // Octaves fold together. Notes 60, 64 and 67 set bits 0, 4 and 7, a mask of 0x091, and the
        // lowest note, 60, gives root 0.
        mask |= 1 << (n % 12);
        if (lowest < 0)
            lowest = n;
    }

    // An empty set keeps the last MIDI key in force.
    if (mask != 0)
    {
        midiKeyMask.store ((std::uint16_t) mask);
        midiRoot.store (lowest % 12);
    }
}

int LumethProcessor::currentKeyMask() const
{
    return keyInForce().mask;
}

// "midi" and the MIDI key are read once, so the mask and the root always
// come from the same one of the three rules.
LumethProcessor::Key LumethProcessor::keyInForce() const
{
    const bool midiOn = switchOn (Param::midi);
    const auto midiMask = midiKeyMask.load();
    // MIDI comes first, but a zero mask means there is no MIDI key, and the choice falls to the
    // custom mask or the scale, both of which use the root parameter.
    if (midiOn && midiMask != 0)
        return { midiMask, midiRoot.load() };

    const int root = choiceIndex (Param::root);
    if (switchOn (Param::custom))
        return { lumeth::holdCustomMask (customMask.load()), root };
    return { lumeth::scaleMask (root, choiceIndex (Param::scale)), root };
}

void LumethProcessor::setCustomMask (int mask)
{
    // The comparison uses the held value, so a mask that is held to the one already in force sends
    // the host no notice.
    const int held = lumeth::holdCustomMask (mask);
    const bool changed = held != customMask.load();
    customMask.store (held);
    parameters.state.setProperty ("customMask", held, nullptr);

    // The mask is state, not a parameter: without this the host would not
    // know the project changed.
    if (changed)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

lumeth::dsp::ParamSnapshot LumethProcessor::snapshotParameters() const
{
    auto value = [this] (Param p) { return sanitised (p); };

    lumeth::dsp::ParamSnapshot s;
    s.heat = value (Param::heat);
    s.density = value (Param::density);
    // The cast cuts off any fraction; the value is already clamped, so the index stays within the
    // parameter's range.
    s.tone = (int) value (Param::tone);
    s.mix = value (Param::mix);
    s.key = value (Param::key) > 0.5f;
    s.move = value (Param::move) > 0.5f;
    s.mutelo = value (Param::mutelo) > 0.5f;
    s.mutehi = value (Param::mutehi) > 0.5f;
    s.lo = value (Param::lo);
    s.hi = value (Param::hi);

    // Asked for once, so that the mask and the root come from the same rule.
    const auto key = keyInForce();
    s.mask = (std::uint16_t) key.mask;
    s.root = key.root;
    s.sourceKey = lumeth::dsp::noKey;
    return s;
}

bool LumethProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    // Input and output must match, so mono to stereo is refused. A disabled output has already
    // failed the test above.
    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorEditor* LumethProcessor::createEditor()
{
    return new LumethEditor (*this);
}

void LumethProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    lumeth::writeState (parameters, destData);
}

void LumethProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // When no mask comes back from the state, the current one stays.
    if (auto mask = lumeth::readState (parameters, data, sizeInBytes))
        customMask.store (*mask);
}

void LumethProcessor::renderDemoSignal (juce::AudioBuffer<float>& buffer)
{
    demo.render (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void LumethProcessor::applyDemoSettings (double sampleRate)
{
    // Read again at every prepare, and only in the standalone program: in a plug-in host the
    // variable has no effect.
    demoMode = wrapperType == wrapperType_Standalone
               && juce::SystemStats::getEnvironmentVariable ("LUMETH_DEMO", {}) == "1";
    demo.demoSampleRate = sampleRate;

    if (! demoMode)
        return;

    auto set = [this] (const char* id, float plainValue)
    {
        // The host-notifying setter takes 0..1, so the plain value is converted first; in a linear
        // range of 0..2, a tone of 1 goes in as 0.5.
        if (auto* p = parameters.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    };

    const auto tone = juce::SystemStats::getEnvironmentVariable ("LUMETH_TONE", {});
    // Numbers outside the range go to its nearest end: "7" gives tone 2.
    if (tone.isNotEmpty())
        set (lumeth::ParamIds::tone, (float) juce::jlimit (0, 2, lumeth::leadingInt (tone)));

    if (juce::SystemStats::getEnvironmentVariable ("LUMETH_KEY", {}) == "1")
        set (lumeth::ParamIds::key, 1.0f);

    const auto mute = juce::SystemStats::getEnvironmentVariable ("LUMETH_MUTE", {});
    // Only "both", "lo" and "hi" do anything, and they only switch mutes on; a mute already set
    // stays set.
    if (mute == "both" || mute == "lo")
        set (lumeth::ParamIds::mutelo, 1.0f);
    if (mute == "both" || mute == "hi")
        set (lumeth::ParamIds::mutehi, 1.0f);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LumethProcessor();
}
