#include "EditorTestKit.h"
#include "WidgetProbe.h"

using editortest::EditorTest;

namespace
{
// Ticks the editor's timer for about the given time of its own clock.
void tickFor (LumethEditor& e, double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::Thread::sleep (10);
        e.timerCallback();
    }
}
} // namespace

// The update chip, the lit gear and the settings panel's chosen cell paint in
// the accent but have no tick of their own: the timer repaints them while the
// accent moves after a tone change, and leaves them alone while it rests.
TEST_F (EditorTest, AToneChangeRepaintsWhatPaintsInTheAccent)
{
    auto& e = open();
    e.gear.onClick();                                  // panel open, gear lit
    ASSERT_TRUE (e.settingsPanel.isVisible());
    auto& chip = widgetprobe::RepaintCounter::on (e.updateChip);
    auto& gear = widgetprobe::RepaintCounter::on (e.gear);
    auto& panel = widgetprobe::RepaintCounter::on (e.settingsPanel);

    tickFor (e, 0.1);
    EXPECT_EQ (chip.count, 0) << "at rest";
    EXPECT_EQ (gear.count, 0) << "at rest";
    EXPECT_EQ (panel.count, 0) << "at rest";

    editortest::setPlain (proc, "tone", 2.0f);
    tickFor (e, 1.0);
    ASSERT_EQ (e.uiState().accent, juce::Colour (0xFF8FE9EE)) << "the premise: the accent has arrived";
    EXPECT_GT (chip.count, 0);
    EXPECT_GT (gear.count, 0);
    EXPECT_GT (panel.count, 0);
    EXPECT_EQ (e.updateChip.chipColour, e.uiState().accent);
}

// The mute parameters reach the picture as the brightness of their own side
// pane: -0.32 x frost - 0.42 x mute, with the frost at 0.95 in key mode.
TEST_F (EditorTest, EachMuteDimsItsOwnPaneInTheSceneFrame)
{
    struct Case { float mutelo, mutehi; float low, high; };
    const Case cases[] {
        { 1.0f, 0.0f, -0.724f, -0.304f },
        { 0.0f, 1.0f, -0.304f, -0.724f },
        { 1.0f, 1.0f, -0.724f, -0.724f },
        { 0.0f, 0.0f, -0.304f, -0.304f },
    };
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mutelo) + " " + juce::String (c.mutehi));
        editortest::setPlain (proc, "mutelo", c.mutelo);
        editortest::setPlain (proc, "mutehi", c.mutehi);
        tickFor (e, 0.8);                              // ten time constants of the mute easing

        const lumeth::SceneFrame f = e.latestScene();
        // The side panes are the two pieces melting into the middle pane.
        std::vector<const lumeth::GlassPiece*> sides;
        for (int i = 0; i < f.pieceCount; ++i)
            if (f.pieces[i].partner == 1.0f)
                sides.push_back (&f.pieces[i]);
        ASSERT_EQ (sides.size(), 2u);
        if (sides[0]->centreX > sides[1]->centreX)
            std::swap (sides[0], sides[1]);
        EXPECT_NEAR (sides[0]->brightness, c.low, 0.004f) << "low pane";
        EXPECT_NEAR (sides[1]->brightness, c.high, 0.004f) << "high pane";
    }
}
