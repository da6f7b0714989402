// Runs in its own process with LUMETH_DEMO=1 (see tests/CMakeLists.txt);
// skipped elsewhere, because demo mode is read once per process.

#include "DemoTestKit.h"
#include "FifoTrap.h"

#include <cstdlib>

namespace
{
class DemoEditor : public editortest::DemoModeTest {};
}

TEST_F (DemoEditor, LogOpensWithCreationSizeAndState)
{
    // The log file may already hold lines from earlier editors in this process, so only what is
    // added after this length is read.
    const auto start = editortest::logLength();
    open();
    const auto lines = editortest::logMessages (editortest::logFrom (start));
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "editor created");
    EXPECT_EQ (lines[1], "resized 988x666 scale 1.300");
    EXPECT_EQ (lines[2], "state tone 0 key 0 custom 0 midi 0 root 9 scale 1 mask ab5 lo 30 hi 8000 fit heat 0.50");
    EXPECT_EQ (lines.size(), 3);

    // Each line is "H:MM:SS +Nms  text".
    const auto first = editortest::logFrom (start).upToFirstOccurrenceOf ("\r\n", false, false);
    // The hour has no leading zero: "9:05:07" passes, while "09:05:07" is eight characters
    // starting with 0 and fails.
    const auto time = first.upToFirstOccurrenceOf (" +", false, false);
    EXPECT_TRUE (time.matchesWildcard ("*:??:??", false)) << first;
    EXPECT_LE (time.length(), 8);
    EXPECT_FALSE (time.startsWithChar ('0') && time.length() == 8) << first;

    // A change is logged once; a sync without change writes nothing.
    const auto before = editortest::logLength();
    editortest::setPlain (proc, "mutelo", 1.0f);
    editor->timerCallback();
    editor->timerCallback();
    const auto more = editortest::logMessages (editortest::logFrom (before));
    ASSERT_EQ (more.size(), 1);
    EXPECT_EQ (more[0], "state tone 0 key 0 custom 0 midi 0 root 9 scale 1 mask ab5 lo 30 hi 8000 fit mutelo heat 0.50");
}

TEST_F (DemoEditor, ScaleFromTheEnvironmentIsNotSaved)
{
    lumeth::setUiScale (1.75f);
    const struct { const char* text; int width, height; } cases[] {
        { "1", 760, 512 }, { "nan", 570, 384 }, { "inf", 1520, 1024 }, { "x", 570, 384 }, { "1.15", 874, 589 },
        // Exponents past what the number reader's int holds: as large, or as
        // small, as they are (not as the wrapped value).
        { "1e2147483648", 1520, 1024 }, { "1e-2147483649", 570, 384 },
    };
    for (const auto& c : cases)
    {
        setenv ("LUMETH_SCALE", c.text, 1);
        auto& e = open();
        EXPECT_EQ (e.getWidth(), c.width) << c.text;
        EXPECT_EQ (e.getHeight(), c.height) << c.text;
        editor.reset();
        EXPECT_FLOAT_EQ (lumeth::getUiScale(), 1.75f) << "closing in demo mode stores nothing";
    }
}

TEST_F (DemoEditor, SettingsFromTheEnvironmentOpenThePanel)
{
    // Only "1" opens the panel at the start; "true" further down does not.
    setenv ("LUMETH_SETTINGS", "1", 1);
    auto& e = open();
    EXPECT_TRUE (e.settingsPanel.isVisible());
    EXPECT_TRUE (e.gear.panelOpen);
    EXPECT_EQ (e.settingsPanel.hovered, -1);
    // The first editor is closed so that the next open() reads the changed variable.
    editor.reset();

    setenv ("LUMETH_SETTINGS", "true", 1);
    EXPECT_FALSE (open().settingsPanel.isVisible());
}

TEST_F (DemoEditor, GripAndGearLogTheirSteps)
{
    auto& e = open();
    const auto start = editortest::logLength();
    e.gear.onClick();
    // The grip passes the wanted window width: 1140 / 760 is scale 1.5, and 512 x 1.5 gives the
    // height 768. Dragging only resizes; the size is saved at the end of the drag, so that line
    // must come last.
    e.gripCorner.onDrag (1140.0f);
    e.gripCorner.onDragEnd();
    const auto lines = editortest::logMessages (editortest::logFrom (start));
    EXPECT_TRUE (lines.contains ("settings open"));
    EXPECT_TRUE (lines.contains ("resized 1140x768 scale 1.500"));
    EXPECT_EQ (lines[lines.size() - 1], "size saved 1.500");
    EXPECT_FLOAT_EQ (lumeth::getUiScale(), 1.5f);           // the grip saves, demo or not
}

TEST_F (DemoEditor, AFifoAtTheLogPathHoldsUpNeitherTheWindowNorItsClose)
{
    fifotest::FifoTrap trap (lumeth::logFile());
    trap.expectWriter();
    ASSERT_TRUE (trap.ready());

    open();
    editortest::pumpMessages (300); // resizes, ticks and parameter syncs log on the way
    const auto start = juce::Time::getMillisecondCounterHiRes();
    editor.reset();
    const auto closeMs = juce::Time::getMillisecondCounterHiRes() - start;
    trap.disarm();

    EXPECT_FALSE (trap.sprung()) << "a log line waited on the FIFO";
    RecordProperty ("closeMs", (int) closeMs);
}
