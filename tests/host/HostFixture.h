#pragma once

// The loaded plug-in the host tests share, and the host's message-loop helpers.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

#if ! defined(LUMETH_VST3_BUNDLE) && ! defined(LUMETH_VST3_BUNDLE_FROM_PROGRAM)
 #error "LUMETH_VST3_BUNDLE (or, on Windows, LUMETH_VST3_BUNDLE_FROM_PROGRAM) must name the built Lumeth.vst3 bundle"
#endif

namespace lumeth::hosttest
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int messageWaitMs = 5000;

// The built bundle. On Windows its path is given from this program's folder,
// so that it holds under Wine's drive letters and on a real machine alike.
inline juce::File bundle()
{
   #if defined(LUMETH_VST3_BUNDLE_FROM_PROGRAM)
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory().getChildFile (LUMETH_VST3_BUNDLE_FROM_PROGRAM);
   #else
    return juce::File (juce::String (LUMETH_VST3_BUNDLE));
   #endif
}

// What the host is given to load. JUCE 7.0.5's Windows hosting finds no
// plug-in type in a bundle folder: there it is given the module inside, as
// a Windows host that scans only modules would load it.
inline juce::File moduleToLoad()
{
   #if JUCE_WINDOWS
    return bundle().getChildFile ("Contents/x86_64-win/Lumeth.vst3");
   #else
    return bundle();
   #endif
}

// Runs the message loop until the condition holds or the time is up.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = messageWaitMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace lumeth::hosttest

using namespace lumeth::hosttest;

// One loaded instance for the whole suite: loading a VST3 module is slow and
// the tests below put back whatever they change.
class HostedLumeth : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        formats = std::make_unique<juce::AudioPluginFormatManager>();
        formats->addFormat (new juce::VST3PluginFormat());
        auto* vst3 = formats->getFormat (0);

        juce::OwnedArray<juce::PluginDescription> found;
        vst3->findAllTypesForFile (found, moduleToLoad().getFullPathName());
        if (found.isEmpty())
            return;

        description = std::make_unique<juce::PluginDescription> (*found[0]);
        juce::String error;
        instance = formats->createPluginInstance (*description, sampleRate, blockSize, error);
        loadError = error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
            pumpFor (50);
        }
    }

    static void TearDownTestSuite()
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
        pumpFor (50);
        description.reset();
        formats.reset();
    }

    void SetUp() override
    {
        ASSERT_NE (description, nullptr) << "no plug-in found in " << moduleToLoad().getFullPathName();
        ASSERT_NE (instance, nullptr) << "instantiation failed: " << loadError;
    }

    static juce::AudioProcessorParameter* param (const juce::String& name)
    {
        for (auto* p : instance->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // The value reaches the processor with the next block.
    static void set (const juce::String& name, float normalised)
    {
        auto* p = param (name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (normalised);
    }

    struct Setting { const char* name; float saved; };

    // Gives each parameter its saved value and lets the processor take them
    // in; the values the parameters had before, in the same order.
    template <size_t N>
    static std::vector<float> apply (const Setting (&settings)[N])
    {
        std::vector<float> before;
        for (const auto& s : settings)
        {
            before.push_back (param (s.name)->getValue());
            set (s.name, s.saved);
        }
        processSilence (1);
        pumpFor (50);
        return before;
    }

    // Gives each parameter back the value it had.
    template <size_t N>
    static void putBack (const Setting (&settings)[N], const std::vector<float>& before)
    {
        for (size_t i = 0; i < N; ++i)
            set (settings[i].name, before[i]);
        processSilence (1);
        pumpFor (50);
    }

    static void processSilence (int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < numBlocks; ++i)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
        }
    }

    // Process a block, so that the processor sees the parameters, and give
    // the host side time to hear of a latency change.
    static bool latencyBecomes (int expected)
    {
        processSilence (1);
        return pumpUntil ([expected] { return instance->getLatencySamples() == expected; });
    }

    static void prepare()
    {
        instance->prepareToPlay (sampleRate, blockSize);
        pumpFor (20);
    }

    static inline std::unique_ptr<juce::AudioPluginFormatManager> formats;
    static inline std::unique_ptr<juce::PluginDescription> description;
    static inline std::unique_ptr<juce::AudioPluginInstance> instance;
    static inline juce::String loadError;
};

