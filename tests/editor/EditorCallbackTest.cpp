#include "EditorTestKit.h"

using editortest::EditorTest;

// Custom on starts from the scale in force; keys then flip single notes, and
// the last note left cannot be taken out.
TEST_F (EditorTest, CustomScaleStartsFromRootAndScaleAndNeverEmpties)
{
    editortest::setPlain (proc, "key", 1.0f);
    editortest::setPlain (proc, "root", 2.0f);      // d
    editortest::setPlain (proc, "scale", 0.0f);     // major
    proc.setCustomMask (0x001);
    auto& e = open();

    e.customSwitch.onClick();
    // d major: d e f# g a b c# = bits 2 4 6 7 9 11 1.
    EXPECT_EQ (proc.customMask.load(), 0xAD6);
    EXPECT_TRUE (e.paramView().custom);
    EXPECT_TRUE (e.keys.customEdit);
    EXPECT_EQ (e.keys.rootNote, -1);
    EXPECT_EQ (e.keys.mask, 0xAD6);

    e.keys.onNote (2);                              // d out
    EXPECT_EQ (proc.customMask.load(), 0xAD2);
    e.keys.onNote (0);                              // c in
    EXPECT_EQ (proc.customMask.load(), 0xAD3);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "root"), 2.0f);   // the root is left alone

    proc.setCustomMask (0x010);                     // only e left
    e.keys.onNote (4);
    EXPECT_EQ (proc.customMask.load(), 0x010);

    // Turning custom off keeps the mask; on again seeds it anew.
    e.customSwitch.onClick();
    EXPECT_EQ (proc.customMask.load(), 0x010);
    EXPECT_FALSE (e.keys.customEdit);
    EXPECT_EQ (e.keys.rootNote, 2);
    e.customSwitch.onClick();
    EXPECT_EQ (proc.customMask.load(), 0xAD6);
}

TEST_F (EditorTest, KeysSetTheRootWhenCustomIsOff)
{
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();
    const int before = proc.customMask.load();
    e.keys.onNote (7);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "root"), 7.0f);
    EXPECT_EQ (e.keys.rootNote, 7);
    EXPECT_EQ (proc.customMask.load(), before);
}

TEST_F (EditorTest, PickingAScaleTurnsCustomAndMidiOff)
{
    editortest::setPlain (proc, "key", 1.0f);
    editortest::setPlain (proc, "custom", 1.0f);
    auto& e = open();
    EXPECT_TRUE (e.scaleRail.overridden);
    e.scaleRail.onPick (8);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "scale"), 8.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "custom"), 0.0f);
    EXPECT_FLOAT_EQ (editortest::plainValue (proc, "midi"), 0.0f);
    EXPECT_EQ (e.scaleRail.scaleIndex, 8);
    EXPECT_FALSE (e.scaleRail.overridden);
}

TEST_F (EditorTest, GearOpensAndClosesTheSettingsPanel)
{
    auto& e = open();
    EXPECT_FALSE (e.settingsPanel.isVisible());
    e.gear.onClick();
    EXPECT_TRUE (e.settingsPanel.isVisible());
    EXPECT_TRUE (e.gear.panelOpen);
    EXPECT_EQ (e.stage.getChildComponent (e.stage.getNumChildComponents() - 1), &e.settingsPanel);
    e.gear.onClick();
    EXPECT_FALSE (e.settingsPanel.isVisible());
    EXPECT_FALSE (e.gear.panelOpen);

    // The panel closing itself (a click outside its card) unlights the gear too.
    e.gear.onClick();
    e.settingsPanel.mouseDown (lumeth::test::mouseEventAt (e.settingsPanel, { 600.0f, 100.0f }));
    EXPECT_FALSE (e.settingsPanel.isVisible());
    EXPECT_FALSE (e.gear.panelOpen);
}

// A host change reaches the widgets within one tick: a new tone starts the
// bead's move from where it is, and the accent eases toward the new colour.
TEST_F (EditorTest, HostChangesShowOnTheNextTick)
{
    auto& e = open();
    EXPECT_EQ (e.toneSlab.selected, 0);
    EXPECT_FLOAT_EQ (e.toneSlab.beadY, 2.66f);
    editortest::setPlain (proc, "tone", 2.0f);
    e.timerCallback();
    EXPECT_EQ (e.toneSlab.selected, 2);
    EXPECT_FLOAT_EQ (e.toneSlab.rowsMoved, 2.0f);
    EXPECT_FLOAT_EQ (e.toneSlab.beadFrom, 2.66f);
    EXPECT_FLOAT_EQ (e.toneSlab.beadTo, 64.98f);       // 2 x 31.16 + 2.66
    EXPECT_EQ (e.uiState().tone, 2);
    EXPECT_NE (e.uiState().accent, juce::Colour (0xFF8FE9EE));  // easing, not jumped

    for (int i = 0; i < 200 && e.uiState().accent != juce::Colour (0xFF8FE9EE); ++i)
    {
        juce::Thread::sleep (5);
        e.timerCallback();
    }
    EXPECT_EQ (e.uiState().accent, juce::Colour (0xFF8FE9EE));  // arrives exactly
}
