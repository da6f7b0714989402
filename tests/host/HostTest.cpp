// What a VST3 host sees of the built plug-in: the bundle is loaded through
// JUCE's VST3 hosting exactly as a host would load it, without linking any of
// the plug-in's code into this program.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <functional>

#include "../support/TestEnvironment.h"
#include "../support/X11Threads.h"
#include "HostFixture.h"
#include "UpdateSettings.h"

TEST (HostBundle, PathNamesTheBuiltBundle)
{
    const auto path = bundle().getFullPathName();
    const auto sep = juce::File::getSeparatorString();
    EXPECT_TRUE (path.endsWith (sep + "VST3" + sep + "Lumeth.vst3")) << path;
    EXPECT_FALSE (path.contains ("..")) << path;
    EXPECT_TRUE (bundle().isDirectory()) << path;
    EXPECT_TRUE (bundle().getChildFile ("Contents").isDirectory()) << path;
}

TEST_F (HostedLumeth, DescriptionShowsTheProductIdentity)
{
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Lumeth");
    EXPECT_EQ (description->descriptiveName, "Lumeth");
    EXPECT_EQ (description->manufacturerName, "Verent Audio");
    EXPECT_EQ (description->version, "2.0.0");
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_TRUE (description->category.contains ("Modulation")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    EXPECT_EQ (instance->getName(), "Lumeth");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

// The update check compares the feed with the version the plug-in reports:
// a version bump that reaches one but not the other would offer the running
// version as an update, or hide a real one.
TEST_F (HostedLumeth, UpdateCheckRunsAsTheVersionTheHostSees)
{
    EXPECT_EQ (description->version, juce::String (lumeth::upd::runningVersion));
}

TEST_F (HostedLumeth, ParametersComeInOrderFollowedByTheWrappersOwn)
{
    const juce::StringArray expected { "Heat", "Density", "Tone", "Mix", "Key", "Root", "Scale",
                                       "Custom scale", "Key from MIDI", "Key move", "Mute low pane",
                                       "Mute high pane", "Range low", "Range high" };
    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (params[i]->getName (100), expected[i]) << "parameter " << i;

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_GE (params.indexOf (bypass), expected.size());

    EXPECT_EQ (param ("Range low")->getLabel(), "Hz");
    EXPECT_EQ (param ("Range high")->getLabel(), "Hz");
}

TEST_F (HostedLumeth, LatencyFollowsTheKeySwitchThroughTheHost)
{
    set ("Key", 0.0f);
    processSilence (1);
    prepare();
    EXPECT_EQ (instance->getLatencySamples(), 2048);

    set ("Key", 1.0f);
    EXPECT_TRUE (latencyBecomes (8192)) << "reported " << instance->getLatencySamples();

    set ("Key", 0.0f);
    EXPECT_TRUE (latencyBecomes (2048)) << "reported " << instance->getLatencySamples();
}

TEST_F (HostedLumeth, StateRoundTripsThroughTheHost)
{
    const Setting settings[] = {
        { "Heat", 0.25f }, { "Density", 0.8f }, { "Tone", 1.0f }, { "Mix", 0.4f },
        { "Root", 3.0f / 11.0f }, { "Scale", 0.5f }, { "Custom scale", 1.0f }, { "Key move", 1.0f },
        { "Mute high pane", 1.0f }, { "Range low", 0.3f }, { "Range high", 0.7f },
    };
    const auto before = apply (settings);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    // The host keeps the component's state; inside it lies the processor's
    // own block with the wrapper's private data behind it.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    auto* componentState = xml->getChildByName ("IComponent");
    ASSERT_NE (componentState, nullptr);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (componentState->getAllSubText()));
    const auto own = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->getTagName(), "lumeth");
    EXPECT_EQ (own->getStringAttribute ("tones"), "3");
    const juce::String marker ("JUCEPrivateData");
    const auto* bytes = static_cast<const char*> (component.getData());
    EXPECT_NE (std::search (bytes, bytes + component.getSize(), marker.toRawUTF8(),
                            marker.toRawUTF8() + marker.getNumBytesAsUTF8()),
               bytes + component.getSize());

    putBack (settings, before);
    for (size_t i = 0; i < std::size (settings); ++i)
        ASSERT_NEAR (param (settings[i].name)->getValue(), before[i], 1e-6f) << settings[i].name;

    instance->setStateInformation (state.getData(), (int) state.getSize());
    pumpFor (50);
    for (const auto& s : settings)
        EXPECT_NEAR (param (s.name)->getValue(), s.saved, 1e-4f) << s.name;

    // Put the defaults back for the other tests.
    putBack (settings, before);
}

namespace
{
const std::string privateMarker = "JUCEPrivateData";

// The component's bytes inside the host's own state block, and back.
juce::MemoryBlock componentOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* c = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (c->getAllSubText());
    return component;
}

juce::MemoryBlock withComponent (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* c = xml->getChildByName ("IComponent");
    c->deleteAllTextElements();
    c->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}

void appendUint64 (juce::MemoryOutputStream& out, juce::uint64 v)
{
    for (int i = 0; i < 8; ++i)
        out.writeByte ((char) (v >> (8 * i)));
}

// A component block as the wrapper lays it out: the processor's own block,
// eight zero bytes, the private data, its size (the given field) and the marker.
juce::MemoryBlock trailed (const juce::MemoryBlock& own, const juce::MemoryBlock& privateData, juce::uint64 sizeField)
{
    juce::MemoryOutputStream out;
    out.write (own.getData(), own.getSize());
    appendUint64 (out, 0);
    out.write (privateData.getData(), privateData.getSize());
    appendUint64 (out, sizeField);
    out.write (privateMarker.data(), privateMarker.size());
    return out.getMemoryBlock();
}

// A saved component block split into the processor's block and the private data.
void split (const juce::MemoryBlock& component, juce::MemoryBlock& own, juce::MemoryBlock& privateData)
{
    const auto* b = static_cast<const juce::uint8*> (component.getData());
    const auto end = component.getSize() - privateMarker.size();
    juce::uint64 size = 0;
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | b[end - 8 + (size_t) i];
    const auto privateStart = end - 8 - (size_t) size;
    privateData = juce::MemoryBlock (b + privateStart, (size_t) size);
    own = juce::MemoryBlock (b, privateStart - 8);
}

// Private data as the framework's tree reader reads it: a tree nested
// levels deep, each "a" without properties and with one child.
juce::MemoryBlock nestedTree (int levels)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < levels; ++i)
        out.write ("a\0\0\x01\x01", 5);
    out.write ("a\0\0\0", 4);
    return out.getMemoryBlock();
}

// A tree whose one property claims an array of 16 million elements.
juce::MemoryBlock hugeArrayTree()
{
    juce::MemoryOutputStream out;
    out.write ("JUCEPrivateData\0\x01\x01" "Bypass\0" "\x01\x10" "\x07" "\x04\x00\x00\x00\x01", 33);
    return out.getMemoryBlock();
}

// A processor block of the given XML text (magic, length, text, terminator).
juce::MemoryBlock ownBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string deeplyNested (int levels)
{
    std::string s = "<lumeth tones=\"3\"><PARAM id=\"heat\" value=\"0.9\"/>";
    for (int i = 0; i < levels; ++i)
        s += "<a>";
    for (int i = 0; i < levels; ++i)
        s += "</a>";
    return s + "</lumeth>";
}
} // namespace

// Damaged and crafted projects loaded through the host: none crashes or
// hangs; a block the wrapper cannot delimit, or a processor state that is not
// whole, changes nothing; private data the wrapper did not write is passed over.
TEST_F (HostedLumeth, DamagedProjectsLoadSafely)
{
    const Setting settings[] = { { "Heat", 0.25f }, { "Density", 0.8f }, { "Mix", 0.4f }, { "Range low", 0.3f } };
    const auto before = apply (settings);
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    putBack (settings, before);

    const auto component = componentOf (hostState);
    juce::MemoryBlock own, privateData;
    split (component, own, privateData);
    ASSERT_GT (privateData.getSize(), 0u);
    const auto whole = (juce::uint64) component.getSize();

    auto isAsBefore = [&] (size_t i) { return std::abs (param (settings[i].name)->getValue() - before[i]) < 1e-4f; };
    auto isAsSaved = [&] (size_t i) { return std::abs (param (settings[i].name)->getValue() - settings[i].saved) < 1e-4f; };
    auto restore = [&]
    {
        for (size_t i = 0; i < std::size (settings); ++i)
            set (settings[i].name, before[i]);
        processSilence (1);
    };
    // Loads the component bytes through the host; the time it took in ms.
    auto load = [&] (const juce::MemoryBlock& bytes)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        instance->setStateInformation (withComponent (hostState, bytes).getData(), (int) withComponent (hostState, bytes).getSize());
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    juce::MemoryBlock crafted23;
    {
        juce::MemoryOutputStream out;
        appendUint64 (out, 0xFFFFFFFFFFFFFFF0ull);
        out.write (privateMarker.data(), privateMarker.size());
        crafted23 = out.getMemoryBlock();
    }
    ASSERT_EQ (crafted23.getSize(), 23u);

    struct Case { const char* what; juce::MemoryBlock bytes; bool loads; };
    const Case cases[] = {
        { "23 bytes: the marker and a size past the block", crafted23, false },
        { "a size of the whole block", trailed (own, privateData, whole), false },
        { "a size of 2^63", trailed (own, privateData, 1ull << 63), false },
        { "a size of 2^64 - 1", trailed (own, privateData, ~0ull), false },
        { "a size one too large", trailed (own, privateData, privateData.getSize() + 1), true },
        { "private data nested 30000 levels", trailed (own, nestedTree (30000), nestedTree (30000).getSize()), true },
        { "private data claiming 16 million array elements", trailed (own, hugeArrayTree(), hugeArrayTree().getSize()), true },
        { "a processor state nested 30000 levels", trailed (ownBlock (deeplyNested (30000)), privateData, privateData.getSize()), false },
        { "the saved block", component, true },
    };
    for (const auto& c : cases)
    {
        const auto ms = load (c.bytes);
        pumpFor (20);
        for (size_t i = 0; i < std::size (settings); ++i)
            EXPECT_TRUE (c.loads ? isAsSaved (i) : isAsBefore (i)) << c.what << ": " << settings[i].name;
        EXPECT_EQ (instance->getBypassParameter()->getValue(), 0.0f) << c.what;
        EXPECT_LT (ms, 100.0) << c.what;
        restore();
    }

    // Cut at every length: the wrapper finds no marker and the processor no
    // whole state, so nothing changes.
    for (size_t n = 1; n < own.getSize() - 1; ++n)
    {
        load (juce::MemoryBlock (component.getData(), n));
        for (size_t i = 0; i < std::size (settings); ++i)
            ASSERT_TRUE (isAsBefore (i)) << "cut at " << n << ": " << settings[i].name;
    }

    // One to four bytes changed anywhere: whatever loads is a valid state.
    juce::Random random (2026);
    for (int trial = 0; trial < 60; ++trial)
    {
        auto bytes = component;
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        for (int k = 0, n = 1 + trial % 4; k < n; ++k)
        {
            // Every fourth trial hits the trailer's size field.
            const auto at = trial % 4 == 0 ? (size_t) (whole - privateMarker.size() - 1 - (size_t) random.nextInt (8))
                                           : (size_t) random.nextInt ((int) bytes.getSize());
            b[at] = (juce::uint8) random.nextInt (256);
        }
        const auto ms = load (bytes);
        for (auto* p : instance->getParameters())
        {
            ASSERT_TRUE (std::isfinite (p->getValue())) << "trial " << trial;
            ASSERT_GE (p->getValue(), 0.0f) << "trial " << trial;
            ASSERT_LE (p->getValue(), 1.0f) << "trial " << trial;
        }
        EXPECT_LT (ms, 100.0) << "trial " << trial;
        restore();
    }
    instance->getBypassParameter()->setValueNotifyingHost (0.0f);
    pumpFor (50);
}

TEST_F (HostedLumeth, ImpulseComesOutDelayedByTheReportedLatency)
{
    // With the wet share at zero the path is a pure delay, so the impulse
    // must land exactly where the host was told it would.
    set ("Key", 0.0f);
    set ("Mix", 0.0f);
    processSilence (1);
    prepare();
    processSilence (200);   // well past any key switch and parameter glide
    ASSERT_TRUE (pumpUntil ([] { return instance->getLatencySamples() == 2048; }));
    const int latency = instance->getLatencySamples();

    constexpr int numBlocks = 8;
    constexpr int impulseAt = 300;
    std::vector<float> out[2];
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        buffer.clear();
        if (b == 0)
        {
            buffer.setSample (0, impulseAt, 1.0f);
            buffer.setSample (1, impulseAt, -0.5f);
        }
        instance->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out[c].insert (out[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    const float amplitude[2] { 1.0f, -0.5f };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numBlocks * blockSize; ++i)
        {
            const float expected = i == impulseAt + latency ? amplitude[c] : 0.0f;
            ASSERT_NEAR (out[c][(size_t) i], expected, 1e-5f) << "channel " << c << " sample " << i;
        }

    set ("Mix", 1.0f);
    processSilence (1);
}

// The host opens the plug-in's window through the wrapper: with no stored
// scale it is 988 by 666 (scale 1.3).
TEST_F (HostedLumeth, EditorOpensAtTheDefaultSize)
{
    ASSERT_NE (instance, nullptr) << loadError;
    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
    ASSERT_NE (editor, nullptr);
    pumpFor (100);
    EXPECT_EQ (editor->getWidth(), 988);
    EXPECT_EQ (editor->getHeight(), 666);
    editor.reset();
    pumpFor (50);
}

// A host opens and closes the plug-in's window many times in a session: each
// window shows on the desktop, starts its picture and is closed again, and
// the plug-in goes on processing afterwards.
TEST_F (HostedLumeth, WindowOpensAndClosesTenTimes)
{
    prepare();
    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr) << "window " << i;
        editor->setTopLeftPosition (40 + 20 * i, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpFor (400);
        processSilence (2);
        editor.reset();
        pumpFor (50);
    }
    EXPECT_TRUE (latencyBecomes (2048));
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, blockSize)));
}

// The test body is the message thread: JUCE's VST3 hosting creates and talks
// to the plug-in there. The plug-in's per-user files go to a home of its own.
int main (int argc, char** argv)
{
    lumeth::test::initialiseX11Threads();
    lumeth::test::ignoreX11ErrorsLikeAHost();

    const auto home = lumeth::test::makePrivateFolder ("lumeth-host");
    lumeth::test::setEnv ("HOME", home.getFullPathName().toRawUTF8());

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
