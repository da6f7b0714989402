#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace lumeth::test
{

// Gives this test process a HOME and a TMPDIR of its own, made before JUCE
// starts: CTest runs the test processes in parallel, and the settings file,
// the update cache, the log and the snapshots of one must never meet
// another's. Returns the folder, empty when none could be made.
inline std::string usePrivateHome (const char* name)
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/" + name + "-XXXXXX";
    if (mkdtemp (pattern.data()) == nullptr)
        return {};
    setenv ("HOME", pattern.c_str(), 1);
    setenv ("TMPDIR", pattern.c_str(), 1);
    return pattern;
}

// Runs every test inside JUCE's GUI initialiser, then removes the folder.
inline int runTestsAndRemove (int argc, char** argv, const std::string& folder)
{
    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    if (! folder.empty())
        juce::File (juce::String (folder)).deleteRecursively();
    return result;
}

} // namespace lumeth::test
