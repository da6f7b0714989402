#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "X11Threads.h"

#include <cstdlib>
#include <string>

// Every editor test process gets a HOME and a TMPDIR of its own before JUCE
// starts, so the settings file, the update cache and the log of one test never
// meet another's (CTest runs them in parallel).
int main (int argc, char** argv)
{
    lumeth::test::initialiseX11Threads();
    lumeth::test::keepGlDriverLoaded();

    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/lumeth-editor-XXXXXX";
    if (char* made = mkdtemp (pattern.data()))
    {
        setenv ("HOME", made, 1);
        setenv ("TMPDIR", made, 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (juce::String (pattern)).deleteRecursively();
    return result;
}
