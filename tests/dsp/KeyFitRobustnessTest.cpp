// Whatever the analysis and the state carried from earlier frames hold, the
// key fitting hands on finite shifts and indices inside the spectrum, and
// allocates nothing.

#include "KeyFitBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace lumeth::dsp;
using namespace lumeth::dsp::keyfittest;

namespace
{
// A xorshift generator, so a run repeats exactly for a given seed. The seed must not be zero,
// because shifts and exclusive-ors of zero stay zero.
class Random
{
public:
    explicit Random (std::uint32_t seed) : state (seed) {}
    float uniform()   // 0..1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and
        // 1 is not reached.
        return (float) (state >> 8) / 16777216.0f;
    }
    // Gives 0 to n - 1 for a positive n; the remainder holds that range even if the product were
    // rounded up to n.
    int below (int n) { return (int) (uniform() * (float) n) % n; }

private:
    std::uint32_t state;
};

float oddValue (Random& r)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = { nan, inf, -inf, 1.0e30f, -1.0e30f, 69.3f, -1000.0f, 0.0f, 4000.0f, -4000.0f };
    // The argument has to match the number of entries in the table above.
    return values[r.below (10)];
}

// A frame of random analysis: sparse spikes over a noise floor, some huge,
// some denormal; true frequencies within a bin of their bin, as the phase
// vocoder holds them.
void scramble (KeyFitBench& b, int c, Random& r, bool garbageState)
{
    auto& e = b.engine;
    auto& ch = e.channels[(size_t) c];
    for (int k = 0; k < e.numBins; ++k)
    {
        // One draw picks the kind of bin: 10 % spikes, 1 % huge, 1 % denormal, the rest noise
        // floor. The square of 1e20 overflows a float, which puts energy sums to the test.
        const float u = r.uniform();
        ch.analysis.magnitude[(size_t) k] = u < 0.1f ? 10.0f * r.uniform()
                                 : u < 0.11f ? 1.0e20f
                                 : u < 0.12f ? 1.0e-40f
                                 : 0.01f * r.uniform();
        ch.analysis.trueFrequency[(size_t) k] = (float) k + 2.0f * r.uniform() - 1.0f;
        e.synthesis.textureCents[(size_t) k] = 400.0f * r.uniform() - 200.0f;
        // The fifth of the bins that get odd values is scattered, so broken and sound state lie
        // side by side within one region.
        if (garbageState && r.uniform() < 0.2f)
        {
            ch.keyFit.glide[(size_t) k] = oddValue (r);
            ch.keyFit.glideVel[(size_t) k] = oddValue (r);
            ch.keyFit.previousPitch[(size_t) k] = oddValue (r);
            ch.keyFit.previousNote[(size_t) k] = oddValue (r);
            ch.keyFit.previousTarget[(size_t) k] = oddValue (r);
        }
    }
}
} // namespace

TEST (KeyFitRobustness, ShiftsStayFiniteAndIndicesInsideTheSpectrum)
{
    // A single generator runs through all combinations. Changing the number of draws or the order
    // of the loops changes every later frame, so a failing frame is reproduced only by running
    // from the start.
    Random r (12345);
    for (int order : { 11, 13 })
        for (double rate : { 22050.0, 44100.0, 96000.0 })
            for (int tone : { haze, prism, pool })
            {
                KeyFitBench b (order, rate, tone);
                auto& e = b.engine;
                // The address and capacity are taken before the first fit, so growth in the very
                // first frame is noticed as well.
                const int* peakStorage = e.keyFit.peaks.data();
                const size_t capacity = e.keyFit.peaks.capacity();

                for (int frame = 0; frame < 40; ++frame)
                {
                    const float fades[] = { 0.0f, 0.3f, 1.0f };
                    e.keyFade = fades[r.below (3)];
                    // Gives 1 to 4095: any set of the twelve notes except the empty one.
                    e.current.mask = (KeyMask) (1 + r.below (4095));
                    for (auto& m : b.tracker.mapping)
                        m = r.below (13) - 6;
                    b.tracker.tuningOffset = 0.8f * r.uniform() - 0.4f;
                    b.tracker.lowKeyFade = r.uniform() < 0.5f ? 0.0f : r.uniform();
                    b.tracker.lowFundamentalCount[0] = r.below (33);
                    // Some frequencies are odd values, but the last member, the detune a harmonic
                    // inherits, stays within 16 cents. The bound on keyDetune checked below relies
                    // on that.
                    for (auto& f : b.tracker.lowFundamentals[0])
                        f = { r.uniform() < 0.1f ? oddValue (r) : 700.0f * r.uniform(), 1200.0f * r.uniform() - 600.0f,
                              500.0f * r.uniform() - 250.0f, r.uniform(), r.below (13) - 6, 32.0f * r.uniform() - 16.0f };
                    for (int k = 0; k < e.numBins; ++k)
                        e.range.inRange[(size_t) k] = r.uniform();
                    b.setFrame (0.24f * r.uniform(), 0.3f * r.uniform());

                    for (int c = 0; c < 2; ++c)
                    {
                        // Garbage goes in at frames 3, 8, 13 and so on; the four frames after each
                        // show whether the fitting recovers from what it carried over.
                        scramble (b, c, r, frame % 5 == 3);
                        // Both channels write their results to the same e.keyFit, so the checks
                        // have to run before the next channel is fitted.
                        b.fit (c);

                        const auto& ch = e.channels[(size_t) c];
                        for (int k : e.keyFit.peaks)
                            ASSERT_TRUE (k >= 2 && k <= e.binLimit - 2);
                        for (int k = 1; k < e.binLimit; ++k)
                        {
                            // An owner of -1 is legal and means that no peak claims the bin. It
                            // has to be ruled out before S is used as an index below.
                            const int S = e.keyFit.owner[(size_t) k];
                            ASSERT_TRUE (S == -1 || (S >= 2 && S <= e.binLimit - 2)) << S;
                            ASSERT_TRUE (std::isfinite (e.keyFit.shiftBins[(size_t) k])) << "bin " << k;
                            ASSERT_TRUE (std::isfinite (ch.keyFit.shiftRatio[(size_t) k])) << "bin " << k;
                            ASSERT_TRUE (std::isfinite (ch.keyFit.glide[(size_t) k])) << "bin " << k;
                            ASSERT_TRUE (std::isfinite (ch.keyFit.glideVel[(size_t) k])) << "bin " << k;
                            // The voice shifts are checked just where the owner gives one of the
                            // voices a level; in other bins their content is left open.
                            if (S >= 0 && (e.keyFit.thirdLevel[(size_t) S] > 0.0f || e.keyFit.fifthLevel[(size_t) S] > 0.0f))
                            {
                                ASSERT_TRUE (std::isfinite (e.keyFit.thirdShift[(size_t) k]));
                                ASSERT_TRUE (std::isfinite (e.keyFit.fifthShift[(size_t) k]));
                            }
                        }
                        for (int k : e.keyFit.peaks)
                            ASSERT_LE (std::abs (e.keyFit.keyDetune[(size_t) k]), 16.0f);
                        ASSERT_LE (b.tracker.lowFundamentalCount[(size_t) c], KeyTracker::maxLowFundamentals);
                    }
                }

                // The same address and capacity after 80 fits show that the peak list never
                // outgrew its first storage.
                EXPECT_EQ (e.keyFit.peaks.data(), peakStorage) << "no reallocation";
                EXPECT_EQ (e.keyFit.peaks.capacity(), capacity);
            }
}
