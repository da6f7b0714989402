// The plug-in's window clicked through the X server's test extension.

#include "HostFixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>

// A custom-scale edit in the plug-in's window is state, not a parameter: it
// reaches the host's component handler as the plug-in's "dirty" call, which
// JUCE's host turns into a change of non-parameter state. The click is a real
// one: the X server's test extension presses the mouse over the d key.
TEST_F (HostedLumeth, ACustomScaleEditInTheWindowMarksTheProjectChanged)
{
    struct StateLog : juce::AudioProcessorListener
    {
        std::atomic<int> stateChanges { 0 };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            if (d.nonParameterStateChanged)
                ++stateChanges;
        }
    } log;

    // Without a window manager JUCE sets a property with a missing atom; a
    // host ignores such errors, as this one does.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE (XTestQueryExtension (display, &event, &error, &major, &minor)) << "the X server has no test extension";

    set ("Key", 1.0f);
    set ("Custom scale", 1.0f);
    processSilence (1);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
    ASSERT_NE (editor, nullptr);
    // In the display's far corner, away from where the other tests put their
    // windows, so that none lies over the point clicked.
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    editor->setTopLeftPosition (juce::jmax (0, area.getRight() - editor->getWidth()),
                                juce::jmax (0, area.getBottom() - editor->getHeight()));
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpFor (1500);                                  // the view attaches and the key mode has blended in
    instance->addListener (&log);
    pumpFor (200);
    const int before = log.stateChanges.load();

    // The d key, below the black keys: design point (588, 440) at scale 1.3.
    const auto window = editor->getScreenPosition();
    auto click = [&]
    {
        editor->toFront (false);   // above any other test's window on this display
        pumpFor (50);
        XTestFakeMotionEvent (display, -1, window.x + 764, window.y + 572, 0);
        XFlush (display);
        pumpFor (100);
        XTestFakeButtonEvent (display, 1, True, 0);
        XFlush (display);
        pumpFor (100);
        XTestFakeButtonEvent (display, 1, False, 0);
        XFlush (display);
    };
    click();
    EXPECT_TRUE (pumpUntil ([&] { return log.stateChanges.load() > before; })) << "the host was not told";
    click();                                         // and back: the project is as it was, but edited twice

    pumpFor (200);
    instance->removeListener (&log);
    editor.reset();
    XCloseDisplay (display);
    set ("Custom scale", 0.0f);
    set ("Key", 0.0f);
    processSilence (1);
    pumpFor (50);
}

