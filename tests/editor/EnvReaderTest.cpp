/*
 * Checks the readers that turn an environment variable's text into a flag, a time in seconds and a
 * delay in milliseconds. The tables hand their text straight to the parsers; readEnv alone is
 * tested against a real variable, which its test sets and then removes.
 */
#include <gtest/gtest.h>

#include "EnvReader.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace lumeth;

TEST (EnvReader, DemoIsOnForExactlyOne)
{
    struct Case { const char* text; bool on; };
    const Case cases[] { { "1", true }, { "", false }, { "true", false }, { " 1", false },
                         { "01", false }, { "1 ", false }, { "2", false }, { "0", false } };
    for (const auto& c : cases)
        EXPECT_EQ (demoFlag (c.text), c.on) << '"' << c.text << '"';
}

TEST (EnvReader, SnapAtReadsTheLeadingNumber)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* text; float seconds; };
    // Text without a leading number reads as 0, but empty text as 4. 4294967297 is 2^32 + 1, which
    // wraps to 1 in 32 bits and would give 10 instead of infinity. The last exponent has ten
    // digits too but is just -1, so 25 becomes 2.5.
    const Case cases[] {
        { "", 4.0f },           // absent
        { "4", 4.0f }, { "2.5", 2.5f }, { ".5", 0.5f }, { "10s", 10.0f },
        { "-1", -1.0f }, { "-0.25", -0.25f },
        { "abc", 0.0f }, { "s4", 0.0f }, { "nan", 0.0f }, { "NaN", 0.0f },
        { "inf", inf }, { "-inf", -inf }, { "1e999", inf },
        // Ten-digit exponents, which the framework's reader would wrap.
        { "1e2147483648", inf }, { "1e4294967297", inf }, { "-1e4294967297", -inf },
        { "1e-4294967297", 0.0f }, { "25e-0000000001", 2.5f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseSnapAt (c.text), c.seconds) << '"' << c.text << '"';
}

TEST (EnvReader, EmptyReadsAsUnset)
{
    ::setenv ("LUMETH_READER_PROBE", "", 1);
    EXPECT_EQ (readEnv ("LUMETH_READER_PROBE"), juce::String());
    ::setenv ("LUMETH_READER_PROBE", "x y", 1);
    EXPECT_EQ (readEnv ("LUMETH_READER_PROBE"), juce::String ("x y"));
    ::unsetenv ("LUMETH_READER_PROBE");
    EXPECT_EQ (readEnv ("LUMETH_READER_PROBE"), juce::String());
}

TEST (EnvReader, GlAttachDelayAddsTheExtraMilliseconds)
{
    const int most = std::numeric_limits<int>::max();
    struct Case { const char* text; int base; int total; };
    // The sum stops at the largest int: 2147483647 - 40 = 2147483607 is the smallest extra that
    // reaches it, and one less gives most - 1. A fraction is cut off, so 1.9 adds 1.
    const Case cases[] {
        { "", 40, 40 },                 // absent: no extra delay
        { "0", 40, 40 }, { "500", 40, 540 }, { " 7ms", 40, 47 }, { "+12", 40, 52 },
        { "abc", 40, 40 }, { "x500", 40, 40 }, { "1.9", 40, 41 },
        { "-100", 40, 40 }, { "-99999999999", 40, 40 },                       // negative: no extra delay
        { "99999999999", 40, most }, { "2147483647", 40, most }, { "2147483607", 40, most },
        { "2147483606", 40, most - 1 },
        { "0", 0, 1 }, { "-5", 0, 1 }, { "", -20, 1 },                         // below 1 ms: 1 ms
    };
    for (const auto& c : cases)
        EXPECT_EQ (glAttachDelayMs (c.text, c.base), c.total) << '"' << c.text << "\" base " << c.base;

    // Without a base argument the base is 40.
    EXPECT_EQ (glAttachDelayMs ("500"), 540);
}
