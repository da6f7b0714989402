// The render thread of a real window: the trap is armed around each of the
// editor's renderOpenGL calls while the window's timer animates the scene.

#include "PictureEditorKit.h"
#include "alloc/DriverAwareTrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace trap = lumeth::test::gltrap;

namespace
{
struct FrameRecord
{
    int frame = 0;
    long heapCalls = 0;     // our own, JUCE included
    long driverCalls = 0;   // inside the GL driver, not counted
    std::string firstCall;
};

class EditorRenderThread : public editortest::EditorTest {};
} // namespace

// The frames that may write a log line (1, 2, 3 and 120; the window is not in
// demo mode, so they write none) are skipped as the picture's own trap test
// skips them; the first also makes the targets. It runs until six pictures
// are finished, so a paced picture's parts and both held pictures are in it.
TEST_F (EditorRenderThread, AllocatesNothingPerFrameWithTheWindowAttached)
{
    if (! trap::available())
        GTEST_SKIP() << "the sanitizer owns the heap";

    auto made = std::make_unique<editortest::CountingEditor> (proc);
    auto& e = *made;
    std::vector<FrameRecord> records;
    records.reserve (20000);
    std::atomic<int> pictures { 0 };
    e.beforeFrame = [] (int) { trap::arm(); };
    e.afterFrame = [&records, &pictures, &e] (int n)
    {
        const auto counts = trap::disarm();
        // Taken back, so each finished picture is counted (on a software
        // rasteriser most frames show the held one).
        if (e.takeFrameDrawn())
            ++pictures;
        FrameRecord r { n, counts.own, counts.driver, {} };
        if (r.heapCalls > 0)
            r.firstCall = trap::firstOwnCall();
        if (records.size() < records.capacity())
            records.push_back (std::move (r));
    };
    editor = std::move (made);
    editortest::showOnDesktop (e);

    // While it runs, the parameters change what the scene and the picture show.
    const bool finished = editortest::pumpUntilFor ([&]
    {
        const int n = e.frames.load();
        editortest::setPlain (proc, "tone", (float) ((n / 20) % 3));
        editortest::setPlain (proc, "density", (float) (n % 50) / 50.0f);
        editortest::setPlain (proc, "key", (n / 30) % 2 == 0 ? 1.0f : 0.0f);
        return n >= 160 && pictures.load() >= 6;
    }, 300.0);
    editor.reset();
    ASSERT_TRUE (finished);
    ASSERT_GE (records.size(), 160u);
    ASSERT_LT (records.size(), records.capacity()) << "every frame is looked at";

    for (const auto& r : records)
    {
        if (r.frame <= 3 || r.frame == 120)
            continue;
        EXPECT_EQ (r.heapCalls, 0) << "frame " << r.frame << "\n" << r.firstCall;
    }
    EXPECT_GT (records[10].driverCalls, 0) << "the trap is armed on the render thread";
}
