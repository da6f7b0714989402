/*
 * Checks a button that starts hidden, takes its text and visibility from an UpdateStatus through
 * showStatus, and paints nothing but that text. The tests fill in the status by hand and count the
 * painted pixels of a snapshot, so the chip never has to be put in a window.
 */
#include <gtest/gtest.h>

#include "ui/Palette.h"
#include "ui/UpdateChip.h"

using namespace lumeth::ui;

namespace
{
    lumeth::upd::UpdateStatus statusOf (const char* version, bool newer)
    {
        lumeth::upd::UpdateStatus status;
        status.done = true;
        status.newer = newer;
        status.version = version;
        return status;
    }

    // Counts each pixel that is not fully transparent, so a filled background would give all 120 *
    // 20 = 2400.
    int paintedPixels (UpdateChip& chip)
    {
        chip.setBounds (0, 0, 120, 20);
        const auto image = chip.createComponentSnapshot (chip.getLocalBounds(), true, 1.0f);
        int painted = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return painted;
    }
}

TEST (UpdateChip, StartsHiddenWithItsNameAndHint)
{
    UpdateChip chip;
    EXPECT_FALSE (chip.isVisible());
    EXPECT_EQ (chip.getName(), "update");
    EXPECT_EQ (chip.getButtonText(), "update");
    EXPECT_EQ (chip.chipColour, juce::Colour (0xFFC9FFD9));
    EXPECT_EQ (chip.hint ({ 3.0f, 4.0f }), "a newer lumeth is out: click to get it");
}

TEST (UpdateChip, ShowStatusTable)
{
    struct Case { const char* version; bool newer; const char* text; };
    const Case cases[] {
        { "2.1.0", true, "update 2.1.0" },
        { "2.0.0", false, "update 2.0.0" },
        { "", false, "update " },
        { "10.0.0-beta.12345", true, "update 10.0.0-beta.1234" },        // 16 characters at most
        { "1234567890123456789012345", true, "update 1234567890123456" },
    };
    // One chip serves all the cases, so its visibility must go both ways: shown, hidden again,
    // then shown. The text has to change even while it is hidden.
    UpdateChip chip;
    for (const auto& c : cases)
    {
        chip.showStatus (statusOf (c.version, c.newer));
        EXPECT_EQ (chip.getButtonText(), c.text) << c.version;
        EXPECT_EQ (chip.isVisible(), c.newer) << c.version;
    }
}

TEST (UpdateChip, DrawsOnlyItsText)
{
    UpdateChip chip;
    // A new chip already reads "update", so the text is emptied to leave nothing to draw.
    chip.setButtonText ("");
    EXPECT_EQ (paintedPixels (chip), 0);

    chip.setButtonText ("update 2.1.0");
    const int painted = paintedPixels (chip);
    EXPECT_GT (painted, 0);
    EXPECT_LT (painted, 120 * 20 / 2); // text, no background
}
