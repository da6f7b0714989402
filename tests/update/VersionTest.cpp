/*
 * Table-driven checks of version splitting, piece reading and comparison with the running version.
 * A failing row prints its input and the remaining rows still run. The comparison rows hold only
 * while runningVersion is "2.0.0", so raising that constant means revisiting them.
 */
#include "Version.h"

#include <gtest/gtest.h>

using namespace lumeth::upd;

TEST (Version, NewerThanTheRunningVersionTable)
{
    struct Case { const char* candidate; bool newer; };
    // "2.1.0-beta.2" is cut to 2.1.0 and wins at its second piece, while "2.0.0-rc1" is cut to
    // 2.0.0 and ties, which counts as not newer.
    const Case cases[] {
        { "2.0.1", true },
        { "2.0.0.1", true },
        { "2.1.0-beta.2", true },
        { "10.0.0", true },           // numeric, not textual
        { "3", true },
        { "2..1", true },             // pieces 2, 0, 1
        { "4294967298.0.0", true },   // saturates; 32-bit wrap-around would read 2
        { "2.0.0.4294967296", true }, // would wrap to 0
        { "99999999999999999999", true },
        { " 2.0.1 ", true },
        { "2.0.0", false },
        { "2.0", false },             // the missing third number is 0
        { "1.9.9", false },
        { "2.0.0-rc1", false },
        { "v3.0.0", false },          // first piece reads as 0
        { "-3.0.0", false },          // nothing before the "-": no pieces
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.candidate), c.newer) << c.candidate;
}

TEST (Version, PiecesTable)
{
    struct Case { const char* text; juce::StringArray pieces; };
    // A dot at the end leaves an empty last piece, whereas blank text gives no piece at all.
    const Case cases[] {
        { "", {} },
        { "   ", {} },
        { "-2.0", {} },
        { "2..1", { "2", "", "1" } },
        { "2.0.", { "2", "0", "" } },
        { " 2.1-beta-3 ", { "2", "1" } },
        { "10", { "10" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseVersion (c.text), c.pieces) << c.text;
}

TEST (Version, PieceNumbersReadLikeTheCLibraryAndSaturate)
{
    struct Case { const char* piece; int number; };
    // The lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an int.
    const Case cases[] {
        { "7", 7 }, { " 12x", 12 }, { "+5", 5 }, { "-5", -5 }, { "beta", 0 }, { "", 0 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 },
        { "4294967298", 2147483647 }, { "-99999999999", -2147483647 - 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (versionPieceNumber (c.piece), c.number) << c.piece;
}
