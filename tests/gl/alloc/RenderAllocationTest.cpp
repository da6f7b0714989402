#include "alloc/DriverAwareTrap.h"
#include "GlHarness.h"
#include "TestScenes.h"

#include "Diagnostics.h"

#include <gtest/gtest.h>

#include <vector>

namespace trap = lumeth::test::gltrap;

namespace
{
struct FrameRecord
{
    int frame = 0;
    long heapCalls = 0;     // the picture's own
    long driverCalls = 0;   // inside the GL driver, not counted
    bool wroteSnapshot = false;
    std::string firstCall;
};
} // namespace

// After start-up a frame allocates nothing: the trap is armed on the render
// thread around each Picture::render (heap calls inside the GL driver aside). The frames that write a log line
// (1, 2, 3 and 120) and the one that writes the snapshot may allocate; the
// first frame also makes the targets.
TEST (RenderThread, AllocatesNothingPerFrameAfterStartUp)
{
    if (! trap::available())
        GTEST_SKIP() << "the sanitizer owns the heap";

    SceneInputs inputs;
    inputs.setScene (testscenes::keyOn (1));
    inputs.setBands (-20.0f);
    const juce::File snapshot (lumeth::snapPath());

    GlHarness harness (inputs, { 380, 256, 0.5f });
    std::vector<FrameRecord> records;
    records.reserve (400);
    bool snapshotBefore = false;
    harness.beforeRender = [&] (int)
    {
        snapshotBefore = snapshot.existsAsFile();
        trap::arm();
    };
    harness.afterRender = [&] (int n, juce::OpenGLContext&)
    {
        const auto counts = trap::disarm();
        FrameRecord r;
        r.frame = n;
        r.heapCalls = counts.own;
        r.driverCalls = counts.driver;
        r.wroteSnapshot = ! snapshotBefore && snapshot.existsAsFile();
        if (r.heapCalls > 0)
            r.firstCall = trap::firstOwnCall();
        if (records.size() < records.capacity())
            records.push_back (std::move (r));
    };
    harness.start();

    // While it runs, the message thread changes what the picture shows.
    const bool finished = GlHarness::waitFor ([&]
    {
        const int n = harness.frames();
        inputs.tone = (float) ((n / 20) % 3);
        inputs.density = (float) (n % 50) / 50.0f;
        inputs.setScene ((n / 30) % 2 == 0 ? testscenes::keyOn (1) : testscenes::keyOff (2));
        return n >= 160;
    }, 300.0);
    harness.stop();
    ASSERT_TRUE (finished);
    ASSERT_TRUE (inputs.frameDrawn.load());
    ASSERT_GE (records.size(), 160u);

    int snapshotFrames = 0;
    for (const auto& r : records)
    {
        snapshotFrames += r.wroteSnapshot ? 1 : 0;
        const bool mayAllocate = r.frame <= 3 || r.frame == 120 || r.wroteSnapshot;
        if (! mayAllocate)
        {
            EXPECT_EQ (r.heapCalls, 0) << "frame " << r.frame << "\n" << r.firstCall;
        }
    }
    // The trap sees the driver's calls (so it is armed on the right thread)
    // and the logged frames' own.
    EXPECT_GT (records[10].driverCalls, 0);
    EXPECT_GT (records[119].heapCalls, 0) << "frame 120 writes its log line";
    EXPECT_EQ (snapshotFrames, 1) << "the snapshot frame was seen and skipped";
}
