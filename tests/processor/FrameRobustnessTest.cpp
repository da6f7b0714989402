// Whole frames under stress: any block size gives the same stream, hostile
// signals stay bounded, and non-finite input samples are taken as silence.

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumeth::test;
using namespace lumeth::test::frame;

namespace
{
    // A short run of everything a host may send: full-scale noise, a 50 Hz
    // square, impulses, DC, a 20 Hz - 20 kHz sweep, then sudden silence.
    Signal hostileSignal (double rate, unsigned seed)
    {
        // Each of the six parts lasts 60 ms at any rate, 2880 samples at 48 kHz.
        const int part = (int) (rate * 0.06);
        Signal s;
        const auto noise = whiteNoise (part, seed, 1.0f);
        s.insert (s.end(), noise.begin(), noise.end());
        for (int i = 0; i < part; ++i)
            s.push_back (std::fmod ((double) i * 50.0 / rate, 1.0) < 0.5 ? 1.0f : -1.0f);
        // At 48 kHz this puts impulses at samples 0, 997 and 1994 of the part.
        for (int i = 0; i < part; ++i)
            s.push_back (i % 997 == 0 ? 1.0f : 0.0f);
        s.insert (s.end(), (size_t) part, 1.0f);
        double phase = 0.0;
        for (int i = 0; i < part; ++i)
        {
            const double hz = 20.0 * std::pow (1000.0, (double) i / part);
            // Holds the sweep below half the sample rate: at 44.1 kHz it stops at 19845 Hz, while
            // at 48 kHz the limit of 21600 Hz is never reached. Adding up the phase keeps the sine
            // continuous as the frequency rises.
            phase += 2.0 * M_PI * std::min (hz, 0.45 * rate) / rate;
            s.push_back ((float) std::sin (phase));
        }
        s.insert (s.end(), (size_t) part, 0.0f);
        return s;
    }

    // peak covers the finite samples only, so it means little unless finite is true.
    struct Check { bool finite = true; float peak = 0.0f; };

    Check check (const Stereo& out)
    {
        Check c;
        for (const auto& ch : out)
            for (float v : ch)
            {
                if (! std::isfinite (v))
                    c.finite = false;
                else
                    c.peak = std::max (c.peak, std::abs (v));
            }
        return c;
    }
}

TEST (FrameRobustness, BlockSizesDoNotChangeTheStream)
{
    const Settings settings[] {
        { 0.5f, 0.5f, 0, 1.0f, false },
        { 1.0f, 0.2f, 1, 0.8f, false },
        { 0.8f, 1.0f, 2, 1.0f, true },
    };
    const int length = 30000;
    const Stereo in { whiteNoise (length, 7, 0.5f), sine (length, 330.0, 48000.0, 0.6f) };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (::testing::Message() << "tone " << s.tone << " key " << s.key);
        // Every processor here is prepared for 4096 samples, the largest block used, so that only
        // the size of the calls differs between the runs.
        auto reference = makeSettled (s, 48000.0, 2, 4096);
        const auto expected = run (*reference, in, 512);
        // Without this, an engine that puts out nothing would pass the comparison below.
        EXPECT_GT (peakOf (expected[0]), 0.05f);

        for (int block : { 1, 7, 1000, 4096 })
        {
            auto p = makeSettled (s, 48000.0, 2, 4096);
            // Compared for exact equality: work has to be done at fixed sample positions, never at
            // block boundaries, or a block of 7 would round or glide differently from one of 512.
            EXPECT_EQ (run (*p, in, block), expected) << "block " << block;
        }
    }
}

TEST (FrameRobustness, HostileSignalsStayFiniteAndBounded)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The seeds change only the noise part; the other five parts are the same in both
        // channels.
        const auto left = hostileSignal (rate, 1), right = hostileSignal (rate, 2);
        for (int channels : { 1, 2 })
            for (int tone = 0; tone < 3; ++tone)
                for (float heat : { 0.0f, 0.5f, 1.0f })
                    for (float density : { 0.0f, 1.0f })
                        // Key mode at one rate only, to keep the sweep short.
                        for (bool key : { false, true })
                        {
                            // Each rate has 36 combinations without key mode, and 48 kHz has 36
                            // more with it: 144 runs in all.
                            if (key && rate != 48000.0)
                                continue;
                            SCOPED_TRACE (::testing::Message() << rate << " Hz, " << channels << " channels, tone "
                                                               << tone << ", heat " << heat << ", density " << density
                                                               << ", key " << key);
                            auto p = makeSettled ({ heat, density, tone, 1.0f, key }, rate, channels);
                            const auto result = check (run (*p, channelsOf (left, right, channels), 512));
                            // Stops at the first non-finite output, since the peak below leaves
                            // such samples out and could still look fine.
                            ASSERT_TRUE (result.finite);
                            EXPECT_LT (result.peak, 8.0f);
                        }
    }
}

TEST (FrameRobustness, NonFiniteInputSamplesEnterAsSilence)
{
    const int length = 40000;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    Stereo clean { whiteNoise (length, 3, 0.5f), sine (length, 500.0, 48000.0, 0.5f) };
    // Zeroed before the copy, so both signals agree everywhere outside the bad samples.
    for (auto& ch : clean)
        std::fill (ch.begin() + 10000, ch.begin() + 10300, 0.0f);   // where the burst will be
    Stereo broken = clean;
    for (size_t i = 10000; i < 10300; ++i)
    {
        // Sample 10000 is inf, 10001 is -inf and 10002 is NaN, and so on. The right channel
        // alternates between -NaN and inf, so both channels are bad at once.
        broken[0][i] = i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf);
        broken[1][i] = i % 2 == 0 ? -nan : inf;
    }
    // Only the left channel is hit here, so the right one must play on unchanged. The same sample
    // of clean is set to zero by hand, because it was copied before.
    broken[0][20000] = nan;   // and a single bad sample amid the signal
    clean[0][20000] = 0.0f;

    for (bool key : { false, true })
        for (int tone = 0; tone < 3; ++tone)
        {
            SCOPED_TRACE (::testing::Message() << "tone " << tone << " key " << key);
            const Settings s { 0.8f, 0.6f, tone, 1.0f, key };
            auto a = makeSettled (s);
            auto b = makeSettled (s);
            // One non-finite value that got into a filter or an overlap buffer could stay there
            // for good, so the whole stream is compared and not just the burst.
            const auto out = run (*a, broken, 512);

            // Nothing else about the input changes: the stream is exactly
            // that of zeros in place of the bad samples.
            EXPECT_EQ (out, run (*b, clean, 512));
            const auto result = check (out);
            EXPECT_TRUE (result.finite);
            // Even with the 8192 samples of latency in key mode, the bad sample at 20000 has
            // passed by 28192, so from 30000 on the sine in the right channel must be heard again.
            EXPECT_GT (peakOf (out[1], 30000), 0.1f);   // still playing afterwards
        }
}
