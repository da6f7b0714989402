#include "EditorTestKit.h"

using editortest::EditorTest;

namespace
{
struct SizeCase
{
    const char* stored;     // "uiScale" text in the settings file, nullptr for none
    int width, height;
};
}

// Window sizes are read from the editor: 760 s by 512 s, rounded halves to even.
TEST_F (EditorTest, StoredScaleSetsTheWindowSize)
{
    const SizeCase cases[] {
        { nullptr, 988, 666 },      // 1.3: 665.6 rounds up
        { "3.0", 1520, 1024 },      // held to 2
        { "0.5", 570, 384 },        // held to 0.75
        { "1.0", 760, 512 },
        { "1.15", 874, 589 },       // 588.8 rounds up
        { "nan", 570, 384 },        // not a number reads as 0, so 0.75
        { "inf", 1520, 1024 },
        { "-inf", 570, 384 },
        { "lots", 570, 384 },
    };
    for (const auto& c : cases)
    {
        if (c.stored != nullptr)
            lumeth::uiSettings().setValue ("uiScale", juce::String (c.stored));
        else
            lumeth::uiSettings().removeValue ("uiScale");
        auto& e = open();
        EXPECT_EQ (e.getWidth(), c.width) << (c.stored ? c.stored : "none");
        EXPECT_EQ (e.getHeight(), c.height) << (c.stored ? c.stored : "none");
        EXPECT_EQ (e.stage.getBounds(), juce::Rectangle<int> (0, 0, 760, 512));
        editor.reset();
    }
}

TEST_F (EditorTest, HostSizeOffTheShapeScalesByTheSmallerRatio)
{
    auto& e = open();
    e.setSize (1000, 600);
    EXPECT_FLOAT_EQ (e.windowScale(), 1.171875f);       // 600 / 512
    EXPECT_EQ (e.stage.getTransform().mat00, 1.171875f);
    EXPECT_EQ (e.stage.getTransform().mat11, 1.171875f);
    EXPECT_FLOAT_EQ (e.settingsPanel.shownScale, 1.171875f);

    // A window without area keeps the last scale: no singular transform.
    e.setSize (0, 0);
    EXPECT_FLOAT_EQ (e.windowScale(), 1.171875f);
    EXPECT_FALSE (e.stage.getTransform().isSingularity());
    e.setSize (760, 0);
    EXPECT_FLOAT_EQ (e.windowScale(), 1.171875f);
}

TEST_F (EditorTest, SetScaleHoldsTheRange)
{
    auto& e = open();
    const struct { float scale; int width, height; } cases[] {
        { 3.0f, 1520, 1024 }, { 0.5f, 570, 384 }, { 1.3f, 988, 666 }, { 1.15f, 874, 589 },
        { std::numeric_limits<float>::quiet_NaN(), 570, 384 },
    };
    for (const auto& c : cases)
    {
        e.setScale (c.scale);
        EXPECT_EQ (e.getWidth(), c.width) << c.scale;
        EXPECT_EQ (e.getHeight(), c.height) << c.scale;
    }
}

TEST_F (EditorTest, ClosingStoresTheScale)
{
    open().setScale (1.5f);
    editor.reset();
    EXPECT_FLOAT_EQ (lumeth::getUiScale(), 1.5f);

    // A grip drag reports a width; its end stores the scale the drag reached.
    auto& e = open();
    e.gripCorner.onDrag (908.4375f);           // (512 + 100) x 760 / 512
    EXPECT_EQ (e.getWidth(), 908);
    EXPECT_EQ (e.getHeight(), 612);
    e.gripCorner.onDragEnd();
    EXPECT_FLOAT_EQ (lumeth::getUiScale(), 908.0f / 760.0f);     // the scale the window reached
    e.settingsPanel.onScale (1.75f);
    EXPECT_EQ (e.getWidth(), 1330);
    EXPECT_FLOAT_EQ (lumeth::getUiScale(), 1.75f);
}
