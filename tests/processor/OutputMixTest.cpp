// The output stage seen from the processor: the dry path, the silence of a
// silent input, and the sharing of the spectrum between the two engines in
// key mode.

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumeth::test;
using namespace lumeth::test::frame;

namespace
{
    Signal mixture (int length, unsigned seed)
    {
        auto s = whiteNoise (length, seed, 0.3f);
        const auto a = sine (length, 220.0, 48000.0, 0.4f);
        const auto b = sine (length, 3150.0, 48000.0, 0.2f);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] += a[i] + b[i];
        return s;
    }

    // Amplitude of the component at frequency hz (least squares over the range).
    float amplitudeAt (const Signal& s, double hz, double rate, size_t from, size_t to)
    {
        double c = 0.0, q = 0.0;
        for (size_t i = from; i < to; ++i)
        {
            const double phase = 2.0 * M_PI * hz * (double) i / rate;
            c += s[i] * std::cos (phase);
            q += s[i] * std::sin (phase);
        }
        return (float) (2.0 * std::hypot (c, q) / (double) (to - from));
    }
}

TEST (OutputMix, MixZeroAndHeatZeroPlayTheInputDelayed)
{
    const int length = 24000, latency = 2048;
    const Stereo in { mixture (length, 1), mixture (length, 2) };

    for (int tone = 0; tone < 3; ++tone)
    {
        SCOPED_TRACE (tone);
        auto dry = makeSettled ({ 1.0f, 1.0f, tone, 0.0f, false });
        const auto out = run (*dry, in, 512);

        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
            {
                const float expected = i >= latency ? in[c][(size_t) (i - latency)] : 0.0f;
                ASSERT_NEAR (out[c][(size_t) i], expected, 1e-5f) << "channel " << c << " sample " << i;
            }

        // Heat 0 with the wet part fully up plays the same, bit for bit.
        auto cold = makeSettled ({ 0.0f, 1.0f, tone, 1.0f, false });
        EXPECT_EQ (run (*cold, in, 512), out);
    }
}

TEST (OutputMix, SilenceAfterSignalComesOutAsExactZeros)
{
    const int length = 30000, lastSound = 9999;
    Stereo in { mixture (length, 3), mixture (length, 4) };
    for (auto& ch : in)
        std::fill (ch.begin() + lastSound + 1, ch.end(), 0.0f);

    for (int channels : { 1, 2 })
        for (int tone = 0; tone < 3; ++tone)
        {
            SCOPED_TRACE (::testing::Message() << "tone " << tone << " channels " << channels);
            auto p = makeSettled ({ 1.0f, 1.0f, tone, 1.0f, false }, 48000.0, channels);
            const auto out = run (*p, channelsOf (in[0], in[1], channels), 512);

            for (const auto& ch : out)
            {
                EXPECT_GT (peakOf (ch, 2048, lastSound), 0.05f);
                for (size_t i = lastSound + 4096; i < ch.size(); ++i)
                    ASSERT_EQ (ch[i], 0.0f) << i;
            }
        }
}

TEST (OutputMix, KeyModeDryPathIsSharedWithoutLoss)
{
    // Mix 0 in key mode: the low band plays the bins below the crossover, the
    // full band the rest; the two shares of every bin add up to the input.
    const int length = 96000, latency = 8192;
    const Signal low = sine (length, 180.0, 48000.0, 0.5f);
    const Signal high = sine (length, 2500.0, 48000.0, 0.3f);
    Signal both ((size_t) length);
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = low[i] + high[i];

    auto p = makeSettled ({ 0.7f, 0.5f, 0, 0.0f, true }, 48000.0, 1);
    ASSERT_EQ (p->getLatencySamples(), latency);
    const auto out = run (*p, { both }, 512);

    // After the low band's fade has settled.
    float error = 0.0f;
    for (int i = 40000; i < length; ++i)
        error = std::max (error, std::abs (out[0][(size_t) i] - both[(size_t) (i - latency)]));
    EXPECT_LT (error, 1e-4f);
}

TEST (OutputMix, MutedPanesAreSilentOutsideTheKeyRange)
{
    const int length = 96000;
    const double rate = 48000.0;
    const auto a = sine (length, 60.0, rate, 0.4f);     // below the range
    const auto b = sine (length, 700.0, rate, 0.4f);    // inside
    const auto c = sine (length, 8000.0, rate, 0.4f);   // above
    Signal in ((size_t) length);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = a[i] + b[i] + c[i];

    auto p = makePrepared (rate, 1);
    apply (*p, { 0.5f, 0.5f, 0, 0.0f, true });
    setParam (*p, "lo", 200.0f);
    setParam (*p, "hi", 2000.0f);
    setParam (*p, "mutelo", 1.0f);
    setParam (*p, "mutehi", 1.0f);
    p->prepareToPlay (rate, 512);
    const auto out = run (*p, { in }, 512);

    const size_t from = 48000, to = (size_t) length;
    EXPECT_NEAR (amplitudeAt (out[0], 700.0, rate, from, to), 0.4f, 0.01f);
    EXPECT_LT (amplitudeAt (out[0], 60.0, rate, from, to), 1e-3f);
    EXPECT_LT (amplitudeAt (out[0], 8000.0, rate, from, to), 1e-3f);
}
