// The mute panes below and above the key range.

#include "ReharmonSupport.h"

#include <gtest/gtest.h>

using namespace lumeth::test;
using namespace lumeth::test::reharmon;

// Three steady sines stand one in each zone: 100 Hz below lo = 200, 1000 Hz inside the range and
// 5000 Hz above hi = 2000. Comparing levels instead of samples needs no latency correction,
// because a steady tone has the same level wherever the window starts.
TEST (ReharmonMute, BothPanesMutedLeaveOnlyTheRangeAndOnlyInKeyMode)
{
    constexpr double rate = 48000.0;
    constexpr int length = 3 * 48000;
    Signal x = sine (length, 100.0, rate, 0.2f);
    for (double hz : { 1000.0, 5000.0 })
    {
        const Signal s = sine (length, hz, rate, 0.2f);
        for (int i = 0; i < length; ++i)
            x[(size_t) i] += s[(size_t) i];
    }

    for (bool key : { true, false })
    {
        // The list is applied after the helper has switched key on, so the "key" entry here wins
        // and the second round really runs with key off.
        auto p = keyModeProcessor (rate, 2, { { "key", key ? 1.0f : 0.0f }, { "lo", 200.0f }, { "hi", 2000.0f },
                                              { "mutelo", 1.0f }, { "mutehi", 1.0f }, { "mix", 0.0f } });
        const auto out = run (*p, copies (x, 2), 512);
        const char* mode = key ? "key on" : "key off";

        for (const auto& y : out)
        {
            const int start = settledStart (y);
            const double in100 = levelDb (x, start, rate, 100.0);
            const double in1k = levelDb (x, start, rate, 1000.0);
            const double in5k = levelDb (x, start, rate, 5000.0);

            EXPECT_NEAR (levelDb (y, start, rate, 1000.0), in1k, 0.1) << mode;
            if (key)
            {
                // 60 dB is a factor of 1000 in amplitude: a tone that went in at 0.2 must come out
                // below 0.0002.
                EXPECT_LT (levelDb (y, start, rate, 100.0), in100 - 60.0) << mode;
                EXPECT_LT (levelDb (y, start, rate, 5000.0), in5k - 60.0) << mode;
            }
            else
            {
                EXPECT_NEAR (levelDb (y, start, rate, 100.0), in100, 0.1) << mode;
                EXPECT_NEAR (levelDb (y, start, rate, 5000.0), in5k, 0.1) << mode;
            }
        }
    }
}
