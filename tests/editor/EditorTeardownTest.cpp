#include "EditorTestKit.h"

using editortest::EditorTest;

// Editors closed at every stage of their life leave nothing behind (the
// sanitizer run checks the memory): before any paint, after an off-screen
// paint, and after real paints in a window with the timer running.
TEST_F (EditorTest, FiftyEditorsOpenAndClose)
{
    for (int i = 0; i < 50; ++i)
    {
        auto& e = open();
        if (i % 3 == 1)
        {
            const auto image = e.createComponentSnapshot (e.getLocalBounds());
            EXPECT_EQ (image.getWidth(), 988);
        }
        else if (i % 3 == 2)
        {
            editortest::showOnDesktop (e);
            editortest::pumpMessages (30);
        }
        editor.reset();
    }
}

TEST_F (EditorTest, TwoEditorsAtOnceShareTheUpdater)
{
    auto& first = open();
    LumethEditor second (proc);
    EXPECT_EQ (first.updater().get(), second.updater().get());
    // Off the desktop, so neither attaches its picture: with Mesa's software
    // driver, closing one attached window while the other renders can crash
    // inside the driver's make-current. Both windows' timers run.
    EXPECT_TRUE (editortest::pumpUntil ([&] { return first.ticks() > 4 && second.ticks() > 4; }));

    // A drag left open in one window does not outlive it.
    first.heatKnob.mouseDown (lumeth::test::mouseEventAt (first.heatKnob, { 45.0f, 45.0f }));
    editor.reset();
    const int ticks = second.ticks();
    EXPECT_TRUE (editortest::pumpUntil ([&] { return second.ticks() > ticks + 2; }));
}

TEST_F (EditorTest, NoPeerMeansNothingToSwitch)
{
    auto& e = open();
    e.parentHierarchyChanged();            // no peer: nothing happens
    editortest::showOnDesktop (e);
    ASSERT_NE (e.getPeer(), nullptr);
    e.parentHierarchyChanged();
    EXPECT_EQ (e.getPeer()->getCurrentRenderingEngine(), 0);
}
