// The output is determined by the input, the parameters and the sample rate
// alone: two runs of the same input in separate processes (each planning its
// own transforms from scratch) give the same samples, bit for bit. A run in
// one process cannot show this, since a second engine there reuses what the
// first one planned.

#include "FrameTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace lumeth::test;
using namespace lumeth::test::frame;

namespace
{
    constexpr const char* childVariable = "LUMETH_TEST_PRINT_OUTPUT_HASH";
    constexpr const char* testName = "Determinism.SeparateProcessesGiveTheSameOutputBitForBit";

    // FNV-1a over the bits of every output sample.
    std::uint64_t hashOf (const Stereo& out)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (const auto& channel : out)
            for (float v : channel)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &v, sizeof bits);
                for (int byte = 0; byte < 4; ++byte)
                {
                    h ^= (bits >> (8 * byte)) & 0xFFu;
                    h *= 1099511628211ull;
                }
            }
        return h;
    }

    // Key mode, so that both engines and all four transforms take part.
    std::string outputHash()
    {
        constexpr int length = 48000;
        const Settings key { 0.8f, 0.6f, 2, 1.0f, true };
        auto p = makeSettled (key, 48000.0, 2);
        Signal left = whiteNoise (length, 3, 0.2f), right = whiteNoise (length, 4, 0.2f);
        const Signal tone = sine (length, 330.0, 48000.0, 0.3f);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] += tone[i];
            right[i] += 0.5f * tone[i];
        }
        char text[32];
        std::snprintf (text, sizeof text, "%016llx", (unsigned long long) hashOf (run (*p, { left, right }, 512)));
        return text;
    }

    void setChildVariable (bool on)
    {
        lumeth::test::setEnv (childVariable, on ? "1" : nullptr);
    }

    // This test program run again for this one test, printing its hash.
    std::string hashFromAnotherProcess()
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        juce::ChildProcess child;
        setChildVariable (true);
        const bool started = child.start (juce::StringArray { self.getFullPathName(),
                                                              juce::String ("--gtest_filter=") + testName });
        setChildVariable (false);
        if (! started)
            return "not started";

        const auto text = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        const int at = text.indexOf ("output hash ");
        return at < 0 ? std::string ("no hash in: ") + text.toStdString()
                      : text.substring (at + 12, at + 28).toStdString();
    }
}

TEST (Determinism, SeparateProcessesGiveTheSameOutputBitForBit)
{
    if (std::getenv (childVariable) != nullptr && *std::getenv (childVariable) != '\0')
    {
        std::printf ("output hash %s\n", outputHash().c_str());
        return;
    }

    const auto here = outputHash();
    EXPECT_EQ (hashFromAnotherProcess(), here);
    EXPECT_EQ (hashFromAnotherProcess(), here);
}
