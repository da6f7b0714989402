/*
 * Plays three seconds of noise, with a short burst of near-maximum floats in it, through a fresh
 * processor for every key and tone setting, then checks the whole output for non-finite values and
 * its end for a normal level.
 */
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumeth::test;

// Finite but absurd sample values (a broken upstream plug-in, a bad cast)
// must not overflow the engine's energies and ceilings into a lasting inf.
TEST (HugeInput, AnOverflowingBurstLeavesNoLastingTrace)
{
    for (bool key : { false, true })
        for (int tone = 0; tone < 3; ++tone)
        {
            SCOPED_TRACE (std::string ("key ") + (key ? "on" : "off") + " tone " + std::to_string (tone));
            LumethProcessor p;
            setParam (p, "key", key ? 1.0f : 0.0f);
            setParam (p, "tone", (float) tone);
            setParam (p, "heat", 1.0f);
            p.setRateAndBufferSizeDetails (48000.0, 512);
            p.prepareToPlay (48000.0, 512);

            auto in = whiteNoise (48000 * 3, 21, 0.3f);
            // Even samples get 1e20, whose square of 1e40 is already past the float maximum of
            // about 3.4e38; odd ones get -3e38, which overflows when merely doubled.
            for (int i = 24000; i < 24100; ++i)
                in[(size_t) i] = (i % 2 ? -3.0e38f : 1.0e20f);
            const auto out = run (p, { in, in }, 512);

            bool finite = true;
            float lateTail = 0.0f;
            for (size_t i = 0; i < out[0].size(); ++i)
            {
                finite = finite && std::isfinite (out[0][i]) && std::isfinite (out[1][i]);
                // Sample 96000 lies about 1.5 s after the last burst sample, 24099, at the input.
                if (i > 48000 * 2)
                    lateTail = std::max (lateTail, std::abs (out[0][i]));
            }
            EXPECT_TRUE (finite);
            EXPECT_LT (lateTail, 8.0f) << "a second after the burst the output is back to normal levels";
        }
}
