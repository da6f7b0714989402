#pragma once

#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <string>

namespace lumeth::test
{

// Gives this test process a HOME and a temporary folder of its own, made
// before JUCE starts: CTest runs the test processes in parallel, and the
// settings file, the update cache, the log and the snapshots of one must
// never meet another's. Returns the folder, empty when none could be made.
// (Windows' per-user application-data folder does not follow HOME: there the
// test programs run one at a time, each in a Wine prefix of the run's own.)
inline std::string usePrivateHome (const char* name)
{
    const auto folder = makePrivateFolder (name);
    if (folder == juce::File())
        return {};
    const auto path = folder.getFullPathName().toStdString();
    for (const char* variable : { "HOME", "TMPDIR", "TMP", "TEMP" })
        setEnv (variable, path.c_str());
    return path;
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
