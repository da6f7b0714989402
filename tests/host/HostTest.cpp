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
    struct Setting { const char* name; float saved; };
    const Setting settings[] = {
        { "Heat", 0.25f }, { "Density", 0.8f }, { "Tone", 1.0f }, { "Mix", 0.4f },
        { "Root", 3.0f / 11.0f }, { "Scale", 0.5f }, { "Custom scale", 1.0f }, { "Key move", 1.0f },
        { "Mute high pane", 1.0f }, { "Range low", 0.3f }, { "Range high", 0.7f },
    };

    std::vector<float> before;
    for (const auto& s : settings)
    {
        before.push_back (param (s.name)->getValue());
        set (s.name, s.saved);
    }
    processSilence (1);
    pumpFor (50);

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

    for (size_t i = 0; i < std::size (settings); ++i)
        set (settings[i].name, before[i]);
    processSilence (1);
    pumpFor (50);
    for (size_t i = 0; i < std::size (settings); ++i)
        ASSERT_NEAR (param (settings[i].name)->getValue(), before[i], 1e-6f) << settings[i].name;

    instance->setStateInformation (state.getData(), (int) state.getSize());
    pumpFor (50);
    for (const auto& s : settings)
        EXPECT_NEAR (param (s.name)->getValue(), s.saved, 1e-4f) << s.name;

    // Put the defaults back for the other tests.
    for (size_t i = 0; i < std::size (settings); ++i)
        set (settings[i].name, before[i]);
    processSilence (1);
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
