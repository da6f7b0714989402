// Note choice of peaks that are not tracked, and the scale-step search.

#include "KeyFitNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumeth::dsp;

TEST (KeyFitNotes, NearestInKeyNoteWithQuarterSemitoneHysteresis)
{
    // Bit n of the mask stands for pitch class n, so 0xAB5 is C major. For the kept choice, 60.9
    // lies 0.9 from 60 and 1.1 from the previous 62; the 0.2 between them is under a quarter
    // semitone. At 60.7 the difference is 0.6 and 60 wins.
    struct Case { const char* name; float pitch; KeyMask mask; float previous; float expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "in key", 60.2f, 0xAB5, noNote, 60.0f },
        { "between C and D, nearer D", 61.3f, 0xAB5, noNote, 62.0f },
        { "exactly between: the lower", 61.0f, 0xAB5, noNote, 60.0f },
        { "a previous choice within a quarter semitone more is kept", 60.9f, 0xAB5, 62.0f, 62.0f },
        { "a previous choice further away is left", 60.7f, 0xAB5, 62.0f, 60.0f },
        { "a previous choice out of the key is left", 60.8f, 0xAB5, 61.0f, 60.0f },
        { "one class, a tritone away either side: the lower", 66.0f, 0x001, noNote, 60.0f },
        { "one class, just above the tritone", 66.1f, 0x001, noNote, 72.0f },
        { "negative pitches wrap their class", -1.2f, 0x800, noNote, -1.0f },
        { "no class at all: the pitch itself", 61.3f, 0x000, noNote, 61.3f },
    };

    for (const auto& cs : cases)
        EXPECT_FLOAT_EQ (nearestInKeyNote (cs.pitch, cs.mask, cs.previous), cs.expected) << cs.name;

    EXPECT_TRUE (std::isnan (nearestInKeyNote (nan, 0xAB5, noNote)));
    // 3.0e9 does not fit a 32-bit int, so the pitch has to come back before it is converted to a
    // note number.
    EXPECT_FLOAT_EQ (nearestInKeyNote (3.0e9f, 0xAB5, 62.0f), 3.0e9f) << "no integer overflow";
}

TEST (KeyFitNotes, NextInKeyNoteSearchesOneOctaveUp)
{
    EXPECT_EQ (nextInKeyNote (60, 0xAB5), 62);
    EXPECT_EQ (nextInKeyNote (64, 0xAB5), 65);
    EXPECT_EQ (nextInKeyNote (71, 0xAB5), 72);
    EXPECT_EQ (nextInKeyNote (60, 0x001), 72) << "only its own class: an octave";
    EXPECT_EQ (nextInKeyNote (60, 0x000), 72) << "no class: an octave";
    // Classes of negative notes need a wrapping modulo, as C++ gives -13 % 12 = -1: -13 is class
    // 11, and so is the next match, -1.
    EXPECT_EQ (nextInKeyNote (-13, 0x800), -1);
    EXPECT_TRUE (maskHas (0x800, -1));
    EXPECT_FALSE (maskHas (0x800, -2));
}
