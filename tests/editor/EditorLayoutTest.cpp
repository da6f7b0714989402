#include "EditorTestKit.h"

using editortest::EditorTest;

namespace
{
struct BoundsCase
{
    const char* name;
    juce::Component* widget;
    juce::Rectangle<int> expected;
};

// The layout's integer bounds at scale 1, worked out from the design
// rectangles (left and top rounded down, right and bottom rounded up).
std::vector<BoundsCase> fixedBounds (LumethEditor& e)
{
    return {
        { "toneSlab", &e.toneSlab, { 19, 369, 168, 94 } },
        { "heatKnob", &e.heatKnob, { 213, 360, 91, 107 } },
        { "densityKnob", &e.densityKnob, { 321, 360, 91, 107 } },
        { "mixKnob", &e.mixKnob, { 429, 360, 91, 107 } },
        { "keys", &e.keys, { 546, 396, 195, 54 } },
        { "modePick", &e.modePick, { 546, 455, 195, 24 } },
        { "scaleRail", &e.scaleRail, { 144, 19, 601, 31 } },
        { "freqScale", &e.freqScale, { 19, 336, 722, 33 } },
        { "updateChip", &e.updateChip, { 565, 478, 160, 20 } },
        { "gear", &e.gear, { 19, 479, 19, 19 } },
        { "settingsPanel", &e.settingsPanel, { 0, 0, 760, 512 } },
        { "gripRight", &e.gripRight, { 754, 0, 6, 493 } },
        { "gripBottom", &e.gripBottom, { 0, 506, 741, 6 } },
        { "gripCorner", &e.gripCorner, { 741, 493, 19, 19 } },
    };
}

void expectBounds (const std::vector<BoundsCase>& cases, const char* mode)
{
    for (const auto& c : cases)
        EXPECT_EQ (c.widget->getBounds(), c.expected) << c.name << " with key " << mode;
}
}

TEST_F (EditorTest, WidgetBoundsAtScaleOneKeyOff)
{
    lumeth::setUiScale (1.0f);
    editortest::setPlain (proc, "key", 0.0f);
    auto& e = open();
    ASSERT_FLOAT_EQ (e.windowScale(), 1.0f);
    EXPECT_TRUE (e.stage.getTransform().isIdentity());

    auto cases = fixedBounds (e);
    // The case with the key off: (19.76, 19.76, 720.48, 319.2).
    cases.push_back ({ "rangeZone", &e.rangeZone, { 19, 19, 722, 320 } });
    expectBounds (cases, "off");
    EXPECT_TRUE (e.settingsPanel.card == juce::Rectangle<float> (19.76f, 373.49f, 304.0f, 98.8f));
}

TEST_F (EditorTest, WidgetBoundsAtScaleOneKeyOn)
{
    lumeth::setUiScale (1.0f);
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();

    auto cases = fixedBounds (e);
    // The case with the key on: (19.76, 56.24, 720.48, 282.72).
    cases.push_back ({ "rangeZone", &e.rangeZone, { 19, 56, 722, 283 } });
    // The mute buttons sit 9.12 below the top of their panes: with the default
    // range (30 Hz .. 8 kHz) the low pane spans 19.76 .. 77.71 and the high
    // pane 632.21 .. 740.24; a 21.28 square centred on each.
    cases.push_back ({ "muteLow", &e.muteLow, { 38, 65, 22, 22 } });
    cases.push_back ({ "muteHigh", &e.muteHigh, { 675, 65, 22, 22 } });
    expectBounds (cases, "on");
    EXPECT_FLOAT_EQ (e.muteLow.visibility, 1.0f);
}

// The switch row runs from 546.44 to 740.24 with two equal gaps, whatever the
// names measure.
TEST_F (EditorTest, SwitchRowFillsItsSpanWithEqualGaps)
{
    editortest::setPlain (proc, "key", 1.0f);
    auto& e = open();
    const auto k = e.keySwitch.getBounds(), c = e.customSwitch.getBounds(), m = e.midiSwitch.getBounds();
    EXPECT_EQ (k.getX(), 546);
    EXPECT_EQ (m.getRight(), 741);
    for (const auto& b : { k, c, m })
    {
        EXPECT_EQ (b.getY(), 369);
        EXPECT_EQ (b.getHeight(), 18);
    }
    EXPECT_LT (k.getRight(), c.getX() + 1);
    EXPECT_LT (c.getRight(), m.getX() + 1);
    EXPECT_NEAR (c.getX() - k.getRight(), m.getX() - c.getRight(), 2);
    EXPECT_GT (c.getX() - k.getRight(), 10);
}

// Rescaling moves nothing on the stage: only its transform changes.
TEST_F (EditorTest, ScaleChangesOnlyTheStageTransform)
{
    auto& e = open();
    const auto before = e.keys.getBounds();
    e.setScale (2.0f);
    EXPECT_EQ (e.keys.getBounds(), before);
    EXPECT_EQ (e.stage.getTransform().mat00, 2.0f);
    EXPECT_EQ (e.stage.getScreenBounds().getWidth(), 1520);
}
