#include "EditorTestKit.h"
#include "PictureEditorKit.h"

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
    // Both on the desktop, so both attach their pictures to the render
    // thread they share; both windows' timers run.
    editortest::showOnDesktop (first);
    editortest::showOnDesktop (second);
    EXPECT_TRUE (editortest::pumpUntil ([&] { return first.ticks() > 4 && second.ticks() > 4; }));

    // A drag left open in one window does not outlive it.
    first.heatKnob.mouseDown (lumeth::test::mouseEventAt (first.heatKnob, { 45.0f, 45.0f }));
    editor.reset();
    const int ticks = second.ticks();
    EXPECT_TRUE (editortest::pumpUntil ([&] { return second.ticks() > ticks + 2; }));
}

// A window closed at any point of its picture's start (its programs compile
// on the render thread every window shares) leaves the other one drawing.
TEST_F (EditorTest, AWindowClosedWhileItsPictureStartsLeavesTheOtherDrawing)
{
    editortest::CountingEditor staying (proc);
    editortest::showOnDesktop (staying);
    ASSERT_TRUE (editortest::pumpUntilFor ([&] { return staying.glFrameDrawn(); }, 300.0));

    for (int delayMs : { 0, 10, 30, 80, 200, 500 })
    {
        auto closing = std::make_unique<LumethEditor> (proc);
        editortest::showOnDesktop (*closing);
        ASSERT_TRUE (editortest::pumpUntil ([&] { return closing->glContext().isAttached(); })) << delayMs;
        editortest::pumpMessages (delayMs);
        closing.reset();

        const int frames = staying.frames.load();
        EXPECT_TRUE (editortest::pumpUntilFor ([&] { return staying.frames.load() > frames + 2; }, 120.0))
            << "closed " << delayMs << " ms after its attach";
    }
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
