#pragma once

#include <gtest/gtest.h>

#include "GestureLog.h"
#include "LumethEditor.h"
#include "LumethProcessor.h"
#include "TestMouse.h"
#include "UiSettings.h"

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

namespace juce
{
// JUCE's own one-message dispatcher (declared here: the modal loops are off).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace editortest
{

// Runs the message loop for about ms milliseconds.
inline void pumpMessages (int ms)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until the condition holds or 10 s have passed.
template <typename Condition>
bool pumpUntil (Condition done)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        pumpMessages (10);
    return done();
}

// Puts a component in a window of its own. Without a window manager some of
// JUCE's window queries fail; the framework ignores X errors only in
// programs it starts itself, so the tests install the same ignoring handler.
inline void showOnDesktop (juce::Component& c)
{
    static const bool handled = []
    {
        using Handler = int (*) (void*, void*);
        if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto set = (Handler (*) (Handler)) dlsym (x11, "XSetErrorHandler"))
                set ([] (void*, void*) { return 0; });
        return true;
    }();
    juce::ignoreUnused (handled);
    c.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    c.setVisible (true);
}

// Sets a parameter to a plain value as a host would.
inline void setPlain (LumethProcessor& p, const char* id, float plain)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

inline float plainValue (LumethProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A processor and its editor, built after the test has set the parameters it
// wants the window to open with. The stored scale starts absent.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override { lumeth::uiSettings().removeValue ("uiScale"); }
    void TearDown() override
    {
        editor.reset();
        lumeth::uiSettings().removeValue ("uiScale");
    }

    LumethEditor& open()
    {
        editor = std::make_unique<LumethEditor> (proc);
        return *editor;
    }

    // A mouse event at a point of the stage, as the stage's listener sees it.
    juce::MouseEvent stageEvent (juce::Point<float> p, bool down = false)
    {
        return lumeth::test::mouseEventAt (editor->stage, p, down);
    }

    // A mouse event at a point of the stage, delivered to the widget under it.
    juce::MouseEvent eventOn (juce::Component& widget, juce::Point<float> stagePoint, bool down = true)
    {
        return lumeth::test::mouseEventAt (widget, widget.getLocalPoint (&editor->stage, stagePoint), down);
    }

    LumethProcessor proc;
    std::unique_ptr<LumethEditor> editor;
};

} // namespace editortest
