#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor's parameter tree and JUCE's timers expect a message manager.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
