// A measurement, not a test: prints the message thread's time per timer tick
// and per full repaint of the window. Runs only with LUMETH_MEASURE=1.

#include "EditorTestKit.h"

#include <cstdlib>
#include <iostream>

using EditorTiming = editortest::EditorTest;

TEST_F (EditorTiming, MeasureTickAndRepaint)
{
    const char* wanted = std::getenv ("LUMETH_MEASURE");
    // getenv returns null for an unset variable, so that is tested before the text is compared.
    if (wanted == nullptr || juce::String (wanted) != "1")
        GTEST_SKIP() << "set LUMETH_MEASURE=1 to measure";

    editortest::setPlain (proc, "key", 1.0f);
    for (const float scale : { 1.3f, 2.0f })
    {
        auto& e = open();
        e.setScale (scale);
        // Ticks now come only from the direct timerCallback() calls below, so each one is timed.
        e.stopTimer();
        constexpr int ticks = 400, paints = 60;

        double tickMs = 0.0;
        for (int i = 0; i < ticks; ++i)
        {
            // Picks 0, 1, 2, 0 and so on at ticks 0, 50, 100, 150. The pick and the sleep both
            // come before t0, so neither counts towards the tick time.
            if (i % 50 == 0)
                e.toneSlab.onPick ((i / 50) % 3);           // something to animate
            juce::Thread::sleep (2);
            const double t0 = juce::Time::getMillisecondCounterHiRes();
            e.timerCallback();
            tickMs += juce::Time::getMillisecondCounterHiRes() - t0;
        }

        const double p0 = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < paints; ++i)
            e.createComponentSnapshot (e.getLocalBounds());
        const double paintMs = (juce::Time::getMillisecondCounterHiRes() - p0) / paints;

        std::cout << "scale " << scale << " (" << e.getWidth() << "x" << e.getHeight() << "): tick "
                  << tickMs / ticks << " ms, full repaint " << paintMs << " ms" << std::endl;
        // Closes this editor before the next open(), which would otherwise build the new one while
        // the old still exists.
        editor.reset();
    }
}
