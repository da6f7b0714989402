/*
 * Moves a pointer over an open editor's stage and checks the hint text for what lies under it,
 * with the key off and on, and how often the hint strip repaints. The fixture's hintAt sends a
 * stage event to the editor's mouseMove and reads back currentHint, so the editor has to be opened
 * first. Points are in stage units of 760 by 512, whatever the window's scale.
 */
#include "EditorTestKit.h"

using editortest::EditorTest;

namespace
{
const juce::String heatHint = "heat: how strong the shimmer is; low for subtle movement, high for each tone's full effect";
const juce::String heatKeyHint = "heat: colour on the tuned notes; adds shimmer without pulling any note off its pitch";

// Records the areas of the repaint requests a component receives.
struct RepaintRecorder : juce::CachedComponentImage
{
    std::vector<juce::Rectangle<int>> areas;
    void paint (juce::Graphics&) override {}
    // A request for the whole component is logged as a huge area that cannot be taken for the
    // strip. Returning false makes JUCE stop the repaint here, so it goes no further up.
    bool invalidateAll() override { areas.push_back ({ 0, 0, 1 << 20, 1 << 20 }); return false; }
    bool invalidate (const juce::Rectangle<int>& a) override { areas.push_back (a); return false; }
    void releaseResources() override {}
};

struct HintCase
{
    const char* what;
    juce::Point<float> at;      // stage coordinates
    juce::String expected;
};
}

class EditorHints : public EditorTest
{
protected:
    juce::String hintAt (juce::Point<float> p)
    {
        editor->mouseMove (stageEvent (p));
        return editor->currentHint();
    }

    // The cases run in order on one editor, so the hint left by one is the state the next starts
    // from, and the last decides what the hint line shows afterwards.
    void expectHints (std::initializer_list<HintCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (hintAt (c.at), c.expected) << c.what;
    }
};

TEST_F (EditorHints, KeyOffTexts)
{
    editortest::setPlain (proc, "key", 0.0f);
    open();
    // The rail's point also lies inside the range zone, which starts at y 19 with the key off, so
    // the zone's hint is the one expected there.
    expectHints ({
        { "heat knob", { 258.0f, 405.0f }, heatHint },
        { "key switch", { 555.0f, 378.0f }, "key: turns lumeth into a reharmoniser; tunes everything in the range into your key" },
        { "range zone", { 380.0f, 150.0f }, "switch the key on to choose which part of the spectrum gets tuned" },
        { "scale rail, faded out", { 300.0f, 30.0f }, "switch the key on to choose which part of the spectrum gets tuned" },
        { "bare stage", { 300.0f, 500.0f }, {} },
        { "frequency scale over bare stage", { 200.0f, 350.0f }, {} },
        { "outside the stage", { 800.0f, 300.0f }, {} },
        { "mix knob", { 474.0f, 405.0f }, "mix: blend dry and wet; lower it to keep the original and add lumeth on top" },
        { "bare stage again", { 300.0f, 500.0f }, {} },
    });
    EXPECT_EQ (editor->hintLineText(), "verent");       // the idle text while nothing is hinted
    EXPECT_EQ (editor->hintAt (nullptr, { 10.0f, 10.0f }), juce::String());
}

TEST_F (EditorHints, KeyOnTexts)
{
    editortest::setPlain (proc, "key", 1.0f);
    editortest::setPlain (proc, "custom", 1.0f);
    // Bit 0 is c and bit 1 is c#; bit 2, d, is clear. So the hint for c# offers to take it out and
    // the one for d to put it in.
    proc.setCustomMask (0x003);                          // c and c#
    open();
    // Keyboard at (546, 396, 195, 54): key pitch (195 + 2.66) / 7; c# spans
    // 564.2 .. 581.7 down to 426.2, d 574.2 .. 599.8 down to 450.
    expectHints ({
        { "heat knob", { 258.0f, 405.0f }, heatKeyHint },
        { "c#", { 572.0f, 410.0f }, "take c# out of your scale" },
        { "d, below the black keys", { 587.0f, 440.0f }, "put d into your scale" },
        { "custom switch", { editor->customSwitch.getBounds().toFloat().getCentreX(), 378.0f },
          "custom: build your own scale; click the keys to switch each note in or out" },
        { "gear", { 28.0f, 488.0f }, "settings: make the window bigger or smaller, and see which version you have" },
        { "corner grip", { 750.0f, 502.0f }, "drag to resize the window (it keeps its shape)" },
    });
    EXPECT_EQ (editor->hintLineText(), "drag to resize the window (it keeps its shape)");
}

// The hint strip (0, 468, 640, 44) repaints when the text changes, and only then.
TEST_F (EditorHints, StripRepaintsOnlyWhenTheTextChanges)
{
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();
    // A tick could repaint widgets on the stage, and their requests would reach the recorder too.
    e.stopTimer();
    // The stage owns the recorder from the next line on, so it is not deleted here and may be read
    // only while the stage lives.
    auto* recorder = new RepaintRecorder();
    e.stage.setCachedComponentImage (recorder);
    recorder->areas.clear();                             // installing it repaints once

    hintAt ({ 560.0f, 440.0f });                         // c
    ASSERT_EQ (recorder->areas.size(), 1u);
    EXPECT_EQ (recorder->areas[0], juce::Rectangle<int> (0, 468, 640, 44));
    hintAt ({ 562.0f, 445.0f });                         // still c
    EXPECT_EQ (recorder->areas.size(), 1u);
    // One more area, not two: the old hint is not cleared in a repaint of its own.
    hintAt ({ 587.0f, 440.0f });                         // d: straight from one hint to the next
    EXPECT_EQ (recorder->areas.size(), 2u);
    EXPECT_EQ (e.currentHint(), "make d the root: set it to your track's key so everything lands in tune");

    // An exit into another part of the stage keeps the hint; one out of it clears it.
    e.mouseExit (stageEvent ({ 300.0f, 200.0f }));
    EXPECT_EQ (recorder->areas.size(), 2u);
    EXPECT_TRUE (e.currentHint().isNotEmpty());
    e.mouseExit (stageEvent ({ 770.0f, 200.0f }));
    EXPECT_TRUE (e.currentHint().isEmpty());
    EXPECT_EQ (recorder->areas.size(), 3u);
    e.mouseExit (stageEvent ({ 770.0f, 200.0f }));
    EXPECT_EQ (recorder->areas.size(), 3u);

    // A drag follows the pointer like a move.
    e.mouseDrag (stageEvent ({ 258.0f, 405.0f }, true));
    EXPECT_EQ (e.currentHint(), "heat: colour on the tuned notes; adds shimmer without pulling any note off its pitch");
}
