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

// With "midi" on and a MIDI key in force the keyboard shows that key: neither
// the root nor the custom scale behind it can be seen, so a click changes
// nothing and the keys give no hint, custom on or off. Once midi is off the
// keys work again.
TEST_F (EditorTest, AMidiKeyInForceLeavesTheKeysWithoutHintOrEffect)
{
    for (bool custom : { false, true })
    {
        SCOPED_TRACE (custom ? "custom on" : "custom off");
        editortest::setPlain (proc, "key", 1.0f);
        editortest::setPlain (proc, "custom", custom ? 1.0f : 0.0f);
        editortest::setPlain (proc, "midi", 1.0f);
        editortest::setPlain (proc, "root", 0.0f);
        proc.setCustomMask (0x091);                 // c e g
        proc.midiKeyMask.store (0x0A5);             // c d f g, played
        auto& e = open();
        ASSERT_EQ (e.keys.mask, 0x0A5) << "the premise: the keyboard shows the MIDI key";

        // d, below the black keys (keyboard at 546, 396, 195 x 54).
        const juce::Point<float> d { 587.0f - 546.0f, 440.0f - 396.0f };
        EXPECT_EQ (e.keys.hint (d), juce::String());
        e.keys.mouseDown (lumeth::test::mouseEventAt (e.keys, d));
        e.keys.mouseUp (lumeth::test::mouseEventAt (e.keys, d, false));
        e.keys.onNote (2);                          // and the callback itself
        EXPECT_EQ (proc.customMask.load(), 0x091);
        EXPECT_FLOAT_EQ (editortest::plainValue (proc, "root"), 0.0f);

        e.midiSwitch.onClick();                     // midi off: the keys act again
        const juce::String expected = custom ? "put d into your scale"
                                             : "make d the root: set it to your track's key so everything lands in tune";
        EXPECT_EQ (e.keys.hint (d), expected);
        e.keys.mouseDown (lumeth::test::mouseEventAt (e.keys, d));
        e.keys.mouseUp (lumeth::test::mouseEventAt (e.keys, d, false));
        EXPECT_EQ (proc.customMask.load(), custom ? 0x095 : 0x091);
        EXPECT_FLOAT_EQ (editortest::plainValue (proc, "root"), custom ? 0.0f : 2.0f);

        editor.reset();
        proc.midiKeyMask.store (0);
    }
}

// The custom scale is state, not a parameter: each edit that changes it tells
// the host that the project changed; a click that changes nothing does not.
TEST_F (EditorTest, CustomScaleEditsTellTheHostTheStateChanged)
{
    struct StateLog : juce::AudioProcessorListener
    {
        int stateChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            stateChanges += d.nonParameterStateChanged ? 1 : 0;
        }
    } log;

    editortest::setPlain (proc, "key", 1.0f);
    editortest::setPlain (proc, "root", 0.0f);
    editortest::setPlain (proc, "scale", 0.0f);     // c major
    proc.setCustomMask (0x001);
    auto& e = open();
    proc.addListener (&log);

    struct Step { const char* what; std::function<void()> act; int mask; int changes; };
    const Step steps[] {
        { "custom on seeds c major", [&] { e.customSwitch.onClick(); }, 0xAB5, 1 },
        { "c# in", [&] { e.keys.onNote (1); }, 0xAB7, 2 },
        { "c# out", [&] { e.keys.onNote (1); }, 0xAB5, 3 },
        { "custom off keeps the mask", [&] { e.customSwitch.onClick(); }, 0xAB5, 3 },
        { "custom on seeds the same scale again", [&] { e.customSwitch.onClick(); }, 0xAB5, 3 },
        { "down to one note", [&] { proc.setCustomMask (0x010); }, 0x010, 4 },
        { "the last note stays", [&] { e.keys.onNote (4); }, 0x010, 4 },
    };
    for (const auto& s : steps)
    {
        s.act();
        EXPECT_EQ (proc.customMask.load(), s.mask) << s.what;
        EXPECT_EQ (log.stateChanges, s.changes) << s.what;
    }
    proc.removeListener (&log);
}
