// Run in processes of their own with LUMETH_SNAP and LUMETH_SNAP_AT set (see
// tests/CMakeLists.txt); skipped elsewhere, because both are read once per process.

#include "ControlsSnapshot.h"
#include "Diagnostics.h"
#include "EditorTestKit.h"

namespace
{
juce::File expectedFile()
{
    // The snap path's file name has no ".": "-ui.png" is appended, and the
    // "." in the folder name is left alone.
    return juce::File (lumeth::snapPath() + "-ui.png");
}

class SnapshotTest : public editortest::EditorTest
{
protected:
    void SetUp() override
    {
        if (lumeth::snapPath().isEmpty())
            GTEST_SKIP() << "needs LUMETH_SNAP in its own process";
        EditorTest::SetUp();
        juce::File (lumeth::snapPath()).getParentDirectory().createDirectory();
    }
};

using ControlsSnapshotAtZero = SnapshotTest;
using ControlsSnapshotNever = SnapshotTest;
}

// LUMETH_SNAP_AT=0: written on the 10th counted housekeeping tick, that is the
// 37th timer tick (housekeeping runs on ticks 1, 5, 9, ...), once per process.
TEST_F (ControlsSnapshotAtZero, WrittenOnceOnTheTenthHousekeepingTick)
{
    if (lumeth::snapAtSeconds() != 0.0f)
        GTEST_SKIP() << "needs LUMETH_SNAP_AT=0";
    const auto file = expectedFile();
    file.deleteFile();
    auto& e = open();                      // tick 1 (housekeeping 1)
    for (int tick = 2; tick < 37; ++tick)
        e.timerCallback();
    EXPECT_FALSE (file.exists()) << "written too early";
    e.timerCallback();                     // tick 37 (housekeeping 10)
    ASSERT_TRUE (file.existsAsFile());

    auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (image.getWidth(), 988);     // the stage at scale 1.3
    EXPECT_EQ (image.getHeight(), 666);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";

    // Never again in this process, by this editor or another one.
    file.deleteFile();
    auto second = std::make_unique<LumethEditor> (proc);
    for (int tick = 0; tick < 80; ++tick)
    {
        e.timerCallback();
        second->timerCallback();
    }
    EXPECT_FALSE (file.exists());
}

// LUMETH_SNAP_AT negative: never written.
TEST_F (ControlsSnapshotNever, NegativeSecondsMeanNever)
{
    if (! (lumeth::snapAtSeconds() < 0.0f))
        GTEST_SKIP() << "needs a negative LUMETH_SNAP_AT";
    const auto file = expectedFile();
    file.deleteFile();
    auto& e = open();
    for (int tick = 0; tick < 400; ++tick)
        e.timerCallback();
    EXPECT_FALSE (file.exists());
}
