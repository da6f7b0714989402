// The key mode under hostile input, at every common rate, and its
// independence of the host's block size.

#include "ReharmonSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace lumeth::test;
using namespace lumeth::test::reharmon;

namespace
{
// Noise, a square wave, impulses, DC, a sweep over the whole band and
// silence, one after the other.
Signal hostileInput (double rate)
{
    // At 48000 Hz a segment is 7200 samples; at 22050 Hz the 3307.5 is cut to 3307. All six
    // sections have this length, so the reserve below is exact.
    const int segment = (int) (0.15 * rate);
    Signal x;
    x.reserve ((size_t) (6 * segment));

    const Signal noise = whiteNoise (segment, 7u, 0.7f);
    x.insert (x.end(), noise.begin(), noise.end());

    for (int i = 0; i < segment; ++i)
        x.push_back (std::fmod (i * 110.0 / rate, 1.0) < 0.5 ? 0.6f : -0.6f);

    // One-sample impulses 50 ms apart, the first on the segment's first sample: at 48000 Hz they
    // fall on 0, 2400 and 4800.
    for (int i = 0; i < segment; ++i)
        x.push_back (i % (int) (0.05 * rate) == 0 ? 1.0f : 0.0f);

    x.insert (x.end(), (size_t) segment, 0.5f);

    const double f0 = 20.0, f1 = 0.45 * rate;
    double phase = 0.0;
    for (int i = 0; i < segment; ++i)
    {
        // The frequency grows exponentially from f0 to f1, so each octave gets equal time: at
        // 48000 Hz it runs from 20 to 21600 Hz and passes about 657 Hz halfway. Summing the phase
        // step by step keeps the sine continuous while the frequency moves.
        phase += 2.0 * M_PI * f0 * std::pow (f1 / f0, (double) i / segment) / rate;
        x.push_back (0.5f * (float) std::sin (phase));
    }

    x.insert (x.end(), (size_t) segment, 0.0f);
    return x;
}

// An input with notes, a change of note and a transient, for the
// block-size comparison.
Signal musicalInput (double rate, int length)
{
    Signal x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        // At 48000 Hz the note changes at sample 28800. The phase comes from f * t and is not
        // carried over, so the change is abrupt.
        const double f = t < 0.6 ? 466.16 : 311.13;
        x[(size_t) i] = (float) (0.3 * std::sin (2.0 * M_PI * f * t) + 0.2 * std::sin (2.0 * M_PI * 1108.73 * t)
                                 + 0.1 * std::sin (2.0 * M_PI * 92.5 * t));
    }
    // The transient for a length of 60000 sits on sample 20000, before the change of note.
    x[(size_t) length / 3] += 0.9f;
    const Signal n = whiteNoise (length, 3u, 0.02f);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] += n[(size_t) i];
    return x;
}
} // namespace

TEST (ReharmonRobustness, EveryToneAndMappingStaysFiniteAndBoundedAtEveryRate)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        const Signal x = hostileInput (rate);
        for (int channels : { 1, 2 })
            for (int tone = 0; tone < 3; ++tone)
                for (bool move : { false, true })
                    for (float heat : { 0.0f, 1.0f })
                    {
                        auto p = keyModeProcessor (rate, channels, { { "tone", (float) tone }, { "move", move ? 1.0f : 0.0f },
                                                                     { "heat", heat }, { "density", heat } });
                        const auto out = run (*p, copies (x, channels), 512);

                        float peak = 0.0f;
                        bool finite = true;
                        for (const auto& y : out)
                            for (float v : y)
                            {
                                // Finiteness needs its own flag: std::max (peak, NaN) returns
                                // peak, so a NaN would leave no trace in the peak.
                                finite = finite && std::isfinite (v);
                                peak = std::max (peak, std::abs (v));
                            }
                        const auto where = testing::Message() << rate << " Hz, " << channels << " ch, tone " << tone
                                                              << ", move " << move << ", heat " << heat;
                        ASSERT_TRUE (finite) << where;
                        EXPECT_LT (peak, 8.0f) << where;
                        // Silence would pass both checks above; this lower bound rules it out.
                        EXPECT_GT (peak, 0.01f) << where << ": the input came through";
                    }
    }
}

TEST (ReharmonRobustness, TheKeyModeOutputDoesNotDependOnTheBlockSize)
{
    constexpr double rate = 48000.0;
    const Signal x = musicalInput (rate, 60000);

    for (int tone : { 0, 2 })
    {
        Stereo reference;
        for (int blockSize : { 512, 1, 7, 1000, 4096 })
        {
            // The maximum block is 4096 for each run, so the processors are prepared alike and
            // differ only in the size of the blocks they are fed.
            auto p = keyModeProcessor (rate, 2, { { "tone", (float) tone }, { "heat", 0.7f }, { "density", 0.8f } }, 4096);
            const auto out = run (*p, { x, x }, blockSize);
            if (reference.empty())
            {
                // The first size, 512, supplies the reference for this tone; the other four are
                // compared with it.
                reference = out;
                continue;
            }
            // memcmp asks for identical bits, which is stricter than comparing floats: even 0.0
            // against -0.0 would fail.
            for (size_t c = 0; c < out.size(); ++c)
                EXPECT_EQ (std::memcmp (out[c].data(), reference[c].data(), out[c].size() * sizeof (float)), 0)
                    << "tone " << tone << ", block size " << blockSize << ", channel " << c;
        }
    }
}
