// Framing, overlap-add and the low-band gate of the spectral engine. The
// delay tests run at mix 0, where a frame plays its analysis spectrum (the
// low band its crossover share of it), so the engine is a pure delay.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <utility>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;

namespace
{
    float maxAbs (const std::vector<float>& v, size_t from, size_t to)
    {
        float m = 0.0f;
        for (size_t i = from; i < to && i < v.size(); ++i)
            m = std::max (m, std::abs (v[i]));
        return m;
    }

    // Feeds a continuous two-channel stream one hop at a time (white noise,
    // or low-passed noise that the low band passes on whole), so that tests
    // can compare the engine's buffers and output with the input.
    struct HopFeeder
    {
        explicit HopFeeder (SpectralEngine& e, bool lowPassed = false, int hops = 128) : engine (e)
        {
            const int length = hops * e.hopSize;
            for (std::uint32_t c = 0; c < 2; ++c)
                stream[c] = lowPassed ? lowNoise (length, 1 + c, e.sampleRate) : noise (length, 1 + 1000 * c);
        }

        // One hop of fresh input; returns the hop's output.
        Channels hop (int callChannels = 2)
        {
            const auto n = (size_t) engine.hopSize;
            Channels block ((size_t) 2);
            for (size_t c = 0; c < 2; ++c)
                block[c].assign (stream[c].begin() + (std::ptrdiff_t) position,
                                 stream[c].begin() + (std::ptrdiff_t) (position + n));
            position += n;
            return run (engine, block, { (int) n }, callChannels);
        }

        // The input sample of channel c at time t, counted from prepare.
        float input (size_t c, size_t t) const { return stream[c].at (t); }

        // The last fftSize input samples of a channel.
        std::vector<float> lastFrame (size_t c) const
        {
            const auto end = stream[c].begin() + (std::ptrdiff_t) position;
            return { end - engine.fftSize, end };
        }

        SpectralEngine& engine;
        Channels stream { {}, {} };
        size_t position = 0;
    };

    // A unit impulse for the full band; for the low band a low-passed one, a
    // Gaussian pulse of 2 ms width (nothing near its crossover), reaching
    // six widths either side.
    double pulseWidth (const SpectralEngine& e) { return 0.002 * e.sampleRate; }
    size_t pulseReach (const SpectralEngine& e) { return e.isLowBand ? (size_t) std::ceil (6.0 * pulseWidth (e)) : 0; }

    void addImpulse (std::vector<float>& x, const SpectralEngine& e, size_t at, float height)
    {
        const double width = pulseWidth (e);
        const size_t reach = pulseReach (e);
        for (size_t t = at - reach; t <= at + reach; ++t)
        {
            const double u = ((double) t - (double) at) / width;
            x[t] += e.isLowBand ? (float) (height * std::exp (-0.5 * u * u)) : height;
        }
    }

    // Overlap-add gain at output sample t when frame f (closing after f hops,
    // f = 1, 2, ...) plays shares[f - 1] of its input unchanged: the windowed
    // frames, each windowed again and scaled by 2/3.
    float framingGain (const SpectralEngine& e, const std::vector<float>& shares, size_t t)
    {
        const auto n = (size_t) e.fftSize, hop = (size_t) e.hopSize;
        float g = 0.0f;
        for (size_t f = 1; f <= shares.size(); ++f)
            if (t >= f * hop && t - f * hop < n)
            {
                const float w = e.tables.window[t - f * hop];
                g += shares[f - 1] * w * w;
            }
        return g * 0.6666667f;
    }
}

//==============================================================================
TEST (SpectralFraming, ImpulseComesOutOneFrameLaterWithUnityGain)
{
    // The low-band impulses come where every frame that sees them plays the
    // whole crossover share (from the ninth active frame on).
    const struct { int order; bool key; int channels, at; } cases[] {
        { 11, false, 1, 0 }, { 11, false, 2, 777 }, { 11, true, 2, 5000 },
        { 13, true, 1, 17000 }, { 13, true, 2, 20480 }, { 13, true, 2, 30001 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << c.order << " channels " << c.channels << " at " << c.at);
        PreparedEngine p (c.order, 48000.0, c.channels, c.key, 0.0f);
        const auto n = (size_t) p.engine.fftSize;
        const auto at0 = (size_t) c.at, at1 = (size_t) (c.at + 333);
        const auto length = at1 + 2000 + n + 3 * (size_t) p.engine.hopSize;
        ASSERT_GE (at0 + n, (size_t) wholeShareFrom (p.engine) + pulseReach (p.engine));

        Channels in ((size_t) c.channels, std::vector<float> (length, 0.0f));
        addImpulse (in[0], p.engine, at0, 1.0f);
        if (c.channels == 2)
            addImpulse (in[1], p.engine, at1, -0.5f);

        const auto out = run (p.engine, in, { 512 });

        EXPECT_NEAR (out[0][at0 + n], 1.0f, 1e-5f);
        if (c.channels == 2)
        {
            EXPECT_NEAR (out[1][at1 + n], -0.5f, 1e-5f);
        }

        // Everything else is the input delayed by one frame: zeros in the
        // full band, the rest of the pulse in the low band.
        for (size_t ch = 0; ch < out.size(); ++ch)
        {
            float error = 0.0f;
            for (size_t t = 0; t < length; ++t)
                error = std::max (error, std::abs (out[ch][t] - (t >= n ? in[ch][t - n] : 0.0f)));
            EXPECT_LT (error, 1e-6f) << "channel " << ch;
        }
        EXPECT_EQ (p.engine.levelMatch.outputGain, 1.0f);
        if (p.engine.isLowBand)
        {
            EXPECT_EQ (p.tracker.lowKeyFade, 1.0f);
        }
    }
}

TEST (SpectralFraming, OutputIsSilentUntilTheFirstFrameHasPassed)
{
    for (int order : { 11, 13 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (::testing::Message() << "order " << order << " channels " << channels);
            PreparedEngine p (order, 44100.0, channels, true, 0.0f);
            const auto& e = p.engine;
            const auto n = (size_t) e.fftSize, hop = (size_t) e.hopSize;
            const int length = wholeShareFrom (e) + e.fftSize;
            Channels in { passingSignal (e, length, 3), passingSignal (e, length, 4) };
            in.resize ((size_t) channels);

            // One hop per call, noting the share of its spectrum that each
            // frame plays (the low band's published fade).
            Channels out ((size_t) channels);
            std::vector<float> shares;
            for (int at = 0; at < length; at += e.hopSize)
            {
                Channels block;
                for (const auto& x : in)
                    block.emplace_back (x.begin() + at, x.begin() + at + e.hopSize);
                block = run (p.engine, block, { e.hopSize });
                for (size_t c = 0; c < block.size(); ++c)
                    out[c].insert (out[c].end(), block[c].begin(), block[c].end());
                shares.push_back (e.isLowBand ? p.tracker.lowKeyFade : 1.0f);
            }

            for (size_t c = 0; c < (size_t) channels; ++c)
            {
                // Read before any frame has run: exactly zero.
                EXPECT_EQ (maxAbs (out[c], 0, hop), 0.0f);
                // Earlier frames saw only the zeros before the input started.
                EXPECT_LT (maxAbs (out[c], hop, n), 1e-5f);
                // From then on the input, delayed by one frame, at the share
                // the overlapping frames played (1 in the full band).
                for (size_t t = n; t < (size_t) length; ++t)
                    ASSERT_NEAR (out[c][t], framingGain (e, shares, t) * in[c][t - n], 1e-5f) << t;
                EXPECT_GT (maxAbs (out[c], n, 2 * n), 0.5f * maxAbs (in[c], 0, n));
            }
        }
}

TEST (SpectralFraming, CallLengthsDoNotChangeTheStream)
{
    const std::vector<std::vector<int>> patterns { { 0, 1, 7, 512, 1000 }, { 1 }, { 7 }, { 1000, 0 }, { 512 } };

    for (int order : { 11, 13 })
    {
        PreparedEngine reference (order, 48000.0, 2, true);
        const int length = 6 * reference.engine.fftSize + 123;
        const Channels in { noise (length, 11), noise (length, 12) };
        const auto expected = run (reference.engine, in, { length });

        for (const auto& pattern : patterns)
        {
            PreparedEngine p (order, 48000.0, 2, true);
            const auto out = run (p.engine, in, pattern);
            EXPECT_EQ (out, expected) << "order " << order << " first length " << pattern[0];
            EXPECT_EQ (p.engine.hopCounter, reference.engine.hopCounter);
        }
    }
}

TEST (SpectralFraming, ZeroSamplesDoNothing)
{
    PreparedEngine p (11, 48000.0, 2);
    run (p.engine, { noise (700, 1), noise (700, 2) }, { 700 });
    const auto frame = p.engine.channels[0].inputFrame;
    const auto acc = p.engine.channels[1].outputAccumulator;

    std::vector<float> a { 5.0f }, b { 6.0f };
    float* io[] { a.data(), b.data() };
    p.engine.pushSamples (io, 2, 0);

    EXPECT_EQ (p.engine.hopCounter, 700 - 512);
    EXPECT_EQ (p.engine.channels[0].inputFrame, frame);
    EXPECT_EQ (p.engine.channels[1].outputAccumulator, acc);
    EXPECT_EQ (a[0], 5.0f);
    EXPECT_EQ (b[0], 6.0f);
}

TEST (SpectralFraming, ChannelsBeyondThePreparedCountAreUntouched)
{
    for (int order : { 11, 13 })
    {
        PreparedEngine p (order, 48000.0, 2, true, 0.0f);
        const int from = wholeShareFrom (p.engine), length = from + p.engine.fftSize;
        const Channels in { passingSignal (p.engine, length, 1), passingSignal (p.engine, length, 2), noise (length, 3) };
        const auto out = run (p.engine, in, { 512 });

        EXPECT_EQ (out[2], in[2]) << order;
        const auto n = (size_t) p.engine.fftSize;
        for (size_t c = 0; c < 2; ++c)
            for (size_t t = (size_t) from; t < (size_t) length; t += 101)
                ASSERT_NEAR (out[c][t], in[c][t - n], 1e-5f) << order << " " << t;
    }
}

TEST (SpectralFraming, OneChannelCallLeavesChannelOneAlone)
{
    for (int order : { 11, 13 })
    {
        SCOPED_TRACE (order);
        PreparedEngine p (order, 48000.0, 2, true, 0.0f);
        HopFeeder feed (p.engine, p.engine.isLowBand);
        const int stereoHops = std::max (6, wholeShareFrom (p.engine) / p.engine.hopSize);
        for (int i = 0; i < stereoHops; ++i)
            feed.hop (2);

        const auto frame1 = p.engine.channels[1].inputFrame;
        const auto acc1 = p.engine.channels[1].outputAccumulator;

        // Channel 0 goes on seamlessly as a delay, now through the
        // single-channel transform.
        const auto n = (size_t) p.engine.fftSize, hop = (size_t) p.engine.hopSize;
        Channels out;
        for (int i = 0; i < 6; ++i)
        {
            const auto played = feed.hop (1);
            out.push_back (played[0]);
            for (size_t j = 0; j < hop; ++j)
                ASSERT_EQ (played[1][j], feed.input (1, feed.position - hop + j)) << j;
        }
        EXPECT_EQ (p.engine.channels[1].inputFrame, frame1);
        EXPECT_EQ (p.engine.channels[1].outputAccumulator, acc1);

        const auto start = (size_t) stereoHops * hop;
        for (size_t h = 0; h < out.size(); ++h)
            for (size_t i = 0; i < hop; i += 5)
                ASSERT_NEAR (out[h][i], feed.input (0, start + h * hop + i - n), 1e-5f) << h << " " << i;
    }
}

TEST (SpectralFraming, PackedPairTransformMatchesTwoRealTransforms)
{
    PreparedEngine stereo (13, 48000.0, 2, true), left (13, 48000.0, 1, true), right (13, 48000.0, 1, true);
    const int length = 2 * stereo.engine.fftSize;
    const Channels in { noise (length, 21), noise (length, 22) };

    run (stereo.engine, in);
    run (left.engine, { in[0] });
    run (right.engine, { in[1] });

    const auto compare = [] (const SpectralEngine::Spectrum& a, const SpectralEngine::Spectrum& b)
    {
        float peak = 0.0f, error = 0.0f;
        for (size_t k = 0; k < a.size(); ++k)
        {
            peak = std::max (peak, std::abs (b[k]));
            error = std::max (error, std::abs (a[k] - b[k]));
        }
        EXPECT_GT (peak, 10.0f);
        EXPECT_LT (error, peak * 1e-5f);
    };
    compare (stereo.engine.analysis.spectrum[0], left.engine.analysis.spectrum[0]);
    compare (stereo.engine.analysis.spectrum[1], right.engine.analysis.spectrum[0]);
    EXPECT_EQ (stereo.engine.analysis.spectrum[0][0].imag(), 0.0f);
}

TEST (SpectralFraming, SilentFramesSkipTheTransforms)
{
    const float marker = 77.0f;
    const struct { int order, channels; float sample; bool transformRuns; } cases[] {
        { 11, 1, 0.0f, false }, { 11, 2, 0.0f, false }, { 11, 1, -0.0f, true },
        { 13, 1, 0.0f, false }, { 13, 1, -0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << c.order << " channels " << c.channels << " sample " << c.sample);
        PreparedEngine p (c.order, 48000.0, c.channels, true);
        std::fill (p.engine.scratch.fftBuffer.begin(), p.engine.scratch.fftBuffer.end(), marker);
        p.engine.analysis.spectrum[0][3] = { 1.0f, 1.0f };

        run (p.engine, Channels ((size_t) c.channels, std::vector<float> ((size_t) p.engine.hopSize, c.sample)));

        // The synthesis writes the bins (the first fftSize + 2 floats) in any
        // case; only the forward transform clears the rest of the buffer.
        const auto& buffer = p.engine.scratch.fftBuffer;
        const bool untouched = std::all_of (buffer.begin() + p.engine.fftSize + 2, buffer.end(),
                                            [marker] (float x) { return x == marker; });
        EXPECT_EQ (untouched, ! c.transformRuns);
        EXPECT_EQ (p.engine.analysis.spectrum[0][3], SpectralEngine::Complex {});
    }

    // The packed two-channel transform of the low band always runs.
    PreparedEngine p (13, 48000.0, 2, true);
    std::fill (p.engine.scratch.pairSpectrum.begin(), p.engine.scratch.pairSpectrum.end(), SpectralEngine::Complex { marker, marker });
    run (p.engine, Channels (2, std::vector<float> ((size_t) p.engine.hopSize, 0.0f)));
    EXPECT_EQ (p.engine.scratch.pairSpectrum[100], SpectralEngine::Complex {});
}

//==============================================================================
TEST (LowBandGate, IdlesWhileKeyIsOffButKeepsItsInputFrameCurrent)
{
    PreparedEngine p (13, 48000.0, 2, false);
    auto& e = p.engine;
    HopFeeder feed (e);

    for (int i = 0; i < 7; ++i)
    {
        p.tracker.lowKeyFade = 0.7f;
        e.levelMatch.outputGain = 0.5f;
        const auto out = feed.hop();
        EXPECT_EQ (maxAbs (out[0], 0, out[0].size()), 0.0f);
        EXPECT_EQ (maxAbs (out[1], 0, out[1].size()), 0.0f);
        EXPECT_FALSE (e.active);
        EXPECT_EQ (p.tracker.lowKeyFade, 0.0f);
        EXPECT_EQ (e.levelMatch.outputGain, 1.0f);
        EXPECT_EQ (e.keyFade, 0.0f);
    }

    // Before a frame the newest hop is still to come; after it the frame has
    // moved on, so the first fftSize - hopSize values are the newest input.
    for (size_t c = 0; c < 2; ++c)
    {
        const auto last = feed.lastFrame (c);
        const auto& frame = e.channels[c].inputFrame;
        EXPECT_TRUE (std::equal (frame.begin(), frame.end() - e.hopSize, last.begin() + e.hopSize));
    }
}

TEST (LowBandGate, KeyOffRunsUntilTheFadeIsZeroThenDrains)
{
    PreparedEngine p (13, 48000.0, 2, true);
    auto& e = p.engine;
    HopFeeder feed (e);

    // Key on: the fade rises from 0 (the activation restarts it); the full
    // band is handed the fade from the third frame on.
    const float a = 0.68359375f;
    float expected = 0.0f;
    for (int frame = 1; frame <= 12; ++frame)
    {
        feed.hop();
        expected += (1.0f - expected) * a;
        if (expected > 0.9999f)
            expected = 1.0f;
        EXPECT_TRUE (e.active);
        EXPECT_FLOAT_EQ (e.keyFade, expected) << frame;
        EXPECT_EQ (e.activeFrames, std::min (frame, 2));
        EXPECT_EQ (p.tracker.lowKeyFade, frame > 2 ? e.keyFade : 0.0f) << frame;
    }
    EXPECT_EQ (e.keyFade, 1.0f);

    // Key off: full frames while the fade falls, including the frame that
    // snaps it to 0; idle from the next frame on.
    e.target.key = false;
    int fullFrames = 0;
    while (e.keyFade > 0.0f)
    {
        const auto out = feed.hop();
        EXPECT_TRUE (e.active);
        EXPECT_GT (maxAbs (out[0], 0, out[0].size()), 0.0f);
        ASSERT_LT (++fullFrames, 20);
    }
    EXPECT_EQ (fullFrames, 9);   // 0.31640625^9 < 1e-4 < 0.31640625^8

    // The idle frames drain the accumulator instead of clearing it. The last
    // full frame published its fade of 0 and so kept no share of the
    // spectrum: what is left is the tail of the frame before it, whose last
    // hop is read before the third idle frame. Every hop after the fourth
    // idle frame is silent in any case.
    for (int idle = 1; idle <= 8; ++idle)
    {
        const auto out = feed.hop();
        EXPECT_FALSE (e.active);
        EXPECT_EQ (p.tracker.lowKeyFade, 0.0f);
        const float level = std::max (maxAbs (out[0], 0, out[0].size()), maxAbs (out[1], 0, out[1].size()));
        if (idle <= 3)
            EXPECT_GT (level, 0.0f) << idle;
        else
            EXPECT_EQ (level, 0.0f) << idle;
    }
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (std::vector<float> (e.channels[c].outputAccumulator), std::vector<float> ((size_t) e.fftSize, 0.0f));
}

namespace
{
    // Leftovers of an earlier run in the members that an activation keeps and,
    // when `clearedToo` is set, in those that it clears.
    void leaveLeftovers (SpectralEngine& e, bool clearedToo)
    {
        for (auto& ch : e.channels)
        {
            for (auto* v : { &ch.synthesis.texture, &ch.keyFit.shiftRatio })
                std::fill (v->begin(), v->end(), 3.0f);
            ch.shaping.noiseState = 99u;
            if (! clearedToo)
                continue;
            for (auto* v : { &ch.synthesis.phaseAccumulator, &ch.analysis.previousPhase, &ch.analysis.trueFrequency, &ch.shaping.shimmerMagnitude,
                             &ch.shaping.shimmerPhase, &ch.shaping.shimmerFrequency, &ch.shaping.fillPhase, &ch.shaping.envelope, &ch.keyFit.glide,
                             &ch.keyFit.glideVel, &ch.synthesis.chorusPhase[0], &ch.synthesis.chorusPhase[1], &ch.synthesis.harmonyPhase[0],
                             &ch.synthesis.harmonyPhase[1], &ch.outputAccumulator })
                std::fill (v->begin(), v->end(), 3.0f);
            for (auto* v : { &ch.keyFit.previousTarget, &ch.keyFit.previousNote, &ch.keyFit.previousPitch })
                std::fill (v->begin(), v->end(), 60.0f);
        }
        e.levelMatch.inputEnergyIndex = 3;
        e.target.heat = 0.8f;
        if (! clearedToo)
            return;
        std::fill (e.analysis.previousMagnitudeSum.begin(), e.analysis.previousMagnitudeSum.end(), 2.0f);
        e.analysis.onsetHold = 0.5f;
        e.levelMatch.wetGain = 2.0f;
        e.levelMatch.outputGain = 0.5f;
        e.levelMatch.inputEnergySmooth = e.levelMatch.outputEnergySmooth = 1.0f;
        e.levelMatch.inputEnergyRing = { 1.0f, 1.0f, 1.0f, 1.0f };
        e.current.heat = 0.1f;
        e.keyFade = 0.4f;
    }

    // Direct DFT of the windowed frame at bin k, in double precision.
    std::complex<double> windowedDft (const std::vector<float>& x, const std::vector<float>& window, int k)
    {
        const double step = -2.0 * 3.14159265358979323846 * k / (double) x.size();
        std::complex<double> sum;
        for (size_t j = 0; j < x.size(); ++j)
            sum += (double) x[j] * (double) window[j] * std::polar (1.0, step * (double) j);
        return sum;
    }
}

TEST (LowBandGate, ActivationClearsSynthesisStateAndRestartsTheFade)
{
    // What the activation clears and what it keeps.
    {
        PreparedEngine p (13, 48000.0, 2, false);
        auto& e = p.engine;
        for (auto& ch : e.channels)
            std::fill (ch.inputFrame.begin(), ch.inputFrame.end(), 3.0f);
        leaveLeftovers (e, true);

        e.resetChannels();

        EXPECT_EQ (e.keyFade, 0.0f);
        EXPECT_EQ (e.current.heat, 0.8f);
        EXPECT_EQ (e.analysis.previousMagnitudeSum, std::vector<float> ((size_t) e.numBins, 0.0f));
        EXPECT_EQ (e.analysis.onsetHold, 0.0f);
        EXPECT_EQ (e.levelMatch.wetGain, 1.0f);
        EXPECT_EQ (e.levelMatch.outputGain, 1.0f);
        EXPECT_EQ (e.levelMatch.inputEnergySmooth, 0.0f);
        EXPECT_EQ (e.levelMatch.outputEnergySmooth, 0.0f);
        EXPECT_EQ (e.levelMatch.inputEnergyRing, (std::array<float, 4> {}));
        EXPECT_EQ (e.levelMatch.inputEnergyIndex, 3);

        const std::vector<float> zeros ((size_t) e.numBins, 0.0f), none ((size_t) e.numBins, -1000.0f),
            threes ((size_t) e.numBins, 3.0f);
        for (size_t c = 0; c < 2; ++c)
        {
            const auto& ch = e.channels[c];
            for (const auto* v : { &ch.synthesis.phaseAccumulator, &ch.analysis.previousPhase, &ch.analysis.trueFrequency, &ch.shaping.shimmerMagnitude,
                                   &ch.shaping.shimmerPhase, &ch.shaping.shimmerFrequency, &ch.shaping.fillPhase, &ch.shaping.envelope, &ch.keyFit.glide,
                                   &ch.keyFit.glideVel, &ch.synthesis.chorusPhase[0], &ch.synthesis.chorusPhase[1], &ch.synthesis.harmonyPhase[0],
                                   &ch.synthesis.harmonyPhase[1] })
                EXPECT_EQ (*v, zeros);
            for (const auto* v : { &ch.keyFit.previousTarget, &ch.keyFit.previousNote, &ch.keyFit.previousPitch })
                EXPECT_EQ (*v, none);
            EXPECT_EQ (ch.outputAccumulator, std::vector<float> ((size_t) e.fftSize, 0.0f));
            // Kept.
            EXPECT_EQ (ch.synthesis.texture, threes);
            EXPECT_EQ (ch.keyFit.shiftRatio, threes);
            EXPECT_EQ (ch.shaping.noiseState, 99u);
            EXPECT_EQ (ch.inputFrame, std::vector<float> ((size_t) e.fftSize, 3.0f));
        }
    }

    // The first frame with the key switch on runs that reset before anything
    // else: an engine with leftovers everywhere goes on exactly like one with
    // the same input whose only leftovers are those the activation keeps.
    PreparedEngine used (13, 48000.0, 2, false), clean (13, 48000.0, 2, false);
    auto& e = used.engine;
    HopFeeder feed (e), cleanFeed (clean.engine);
    for (int i = 0; i < 5; ++i)
    {
        feed.hop();
        cleanFeed.hop();
    }
    leaveLeftovers (e, true);
    leaveLeftovers (clean.engine, false);

    e.target.key = clean.engine.target.key = true;
    feed.hop();
    cleanFeed.hop();

    EXPECT_TRUE (e.active);
    EXPECT_EQ (e.activeFrames, 1);
    EXPECT_EQ (e.keyFade, 0.68359375f);   // from 0, one smoothing step
    EXPECT_EQ (used.tracker.lowKeyFade, 0.0f);
    EXPECT_EQ (e.current.heat, 0.8f);     // taken over, not glided
    EXPECT_EQ (e.levelMatch.inputEnergyIndex, 0);    // kept at 3, then this frame's slot

    const auto& r = clean.engine;
    for (size_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        const auto& ch = e.channels[c];
        const auto& rc = r.channels[c];
        using Buffers = std::pair<const std::vector<float>*, const std::vector<float>*>;
        for (const auto& [mine, theirs] : {
                 Buffers { &ch.synthesis.phaseAccumulator, &rc.synthesis.phaseAccumulator },
                 Buffers { &ch.analysis.previousPhase, &rc.analysis.previousPhase },
                 Buffers { &ch.analysis.trueFrequency, &rc.analysis.trueFrequency },
                 Buffers { &ch.synthesis.texture, &rc.synthesis.texture },
                 Buffers { &ch.keyFit.shiftRatio, &rc.keyFit.shiftRatio },
                 Buffers { &ch.shaping.shimmerMagnitude, &rc.shaping.shimmerMagnitude },
                 Buffers { &ch.shaping.shimmerPhase, &rc.shaping.shimmerPhase },
                 Buffers { &ch.shaping.shimmerFrequency, &rc.shaping.shimmerFrequency },
                 Buffers { &ch.shaping.fillPhase, &rc.shaping.fillPhase },
                 Buffers { &ch.shaping.envelope, &rc.shaping.envelope },
                 Buffers { &ch.keyFit.previousTarget, &rc.keyFit.previousTarget },
                 Buffers { &ch.keyFit.previousNote, &rc.keyFit.previousNote },
                 Buffers { &ch.keyFit.previousPitch, &rc.keyFit.previousPitch },
                 Buffers { &ch.keyFit.glide, &rc.keyFit.glide },
                 Buffers { &ch.keyFit.glideVel, &rc.keyFit.glideVel },
                 Buffers { &ch.outputAccumulator, &rc.outputAccumulator },
                 Buffers { &ch.inputFrame, &rc.inputFrame } })
            EXPECT_EQ (*mine, *theirs);
        EXPECT_EQ (ch.synthesis.chorusPhase, rc.synthesis.chorusPhase);
        EXPECT_EQ (ch.synthesis.harmonyPhase, rc.synthesis.harmonyPhase);
        EXPECT_EQ (ch.synthesis.harmonySpectrum, rc.synthesis.harmonySpectrum);
        EXPECT_EQ (ch.shaping.noiseState, rc.shaping.noiseState);
        EXPECT_EQ (e.analysis.spectrum[c], r.analysis.spectrum[c]);
        EXPECT_EQ (e.synthesis.outSpectrum[c], r.synthesis.outSpectrum[c]);

        // The low band keeps no share in its first active frames (the full
        // band still plays everything), so the cleared accumulator stays silent.
        EXPECT_EQ (ch.outputAccumulator, std::vector<float> ((size_t) e.fftSize, 0.0f));

        // The frame analysed the real input of the last 8192 samples, which
        // the idle frames kept current.
        const auto frame = feed.lastFrame (c);
        for (int k : { 1, 17, 60, 120, 170 })
        {
            const auto expected = windowedDft (frame, e.tables.window, k);
            ASSERT_GT (std::abs (expected), 1.0);
            EXPECT_LT (std::abs (std::complex<double> (e.analysis.spectrum[c][(size_t) k]) - expected), 1e-3) << k;
        }
    }
    EXPECT_EQ (e.analysis.previousMagnitudeSum, r.analysis.previousMagnitudeSum);
    EXPECT_EQ (e.analysis.onset, r.analysis.onset);
    EXPECT_EQ (e.analysis.onsetHold, r.analysis.onsetHold);
    EXPECT_EQ (e.levelMatch.wetGain, r.levelMatch.wetGain);
    EXPECT_EQ (e.levelMatch.outputGain, r.levelMatch.outputGain);
    EXPECT_EQ (e.levelMatch.inputEnergySmooth, r.levelMatch.inputEnergySmooth);
    EXPECT_EQ (e.levelMatch.outputEnergySmooth, r.levelMatch.outputEnergySmooth);
    EXPECT_EQ (e.levelMatch.inputEnergyRing, r.levelMatch.inputEnergyRing);
    EXPECT_EQ (e.keyFade, r.keyFade);
    EXPECT_EQ (e.current.heat, r.current.heat);

    feed.hop();
    EXPECT_EQ (e.activeFrames, 2);
    EXPECT_EQ (used.tracker.lowKeyFade, 0.0f);
    feed.hop();
    EXPECT_EQ (e.activeFrames, 2);
    EXPECT_EQ (used.tracker.lowKeyFade, e.keyFade);
}

TEST (LowBandGate, FirstFrameAfterPrepareWithKeyOnRestartsTheFade)
{
    PreparedEngine p (13, 48000.0, 2, true);
    EXPECT_EQ (p.engine.keyFade, 1.0f);
    std::fill (p.engine.channels[0].outputAccumulator.begin(), p.engine.channels[0].outputAccumulator.end(), 1.0f);

    HopFeeder feed (p.engine);
    feed.hop();
    EXPECT_TRUE (p.engine.active);
    EXPECT_EQ (p.engine.keyFade, 0.68359375f);
    EXPECT_LT (maxAbs (p.engine.channels[0].outputAccumulator, 0, 2048), 1e-6f);
}

TEST (SpectralFraming, FullBandKeyFadeSmoothing)
{
    PreparedEngine p (11, 48000.0, 2, false, 0.0f);
    auto& e = p.engine;
    HopFeeder feed (e);
    e.target.key = true;

    const float expected[] { 0.25f, 0.4375f, 0.578125f };
    for (float x : expected)
    {
        feed.hop();
        EXPECT_FLOAT_EQ (e.keyFade, x);
    }
    int frames = 3;
    while (e.keyFade < 1.0f && frames < 100)
    {
        feed.hop();
        ++frames;
    }
    EXPECT_EQ (frames, 33);

    // The full band has no gate: it runs every frame with key off too, and
    // at mix 0 keeps playing its input one frame later.
    e.target.key = false;
    for (int i = 0; i < 40; ++i)
        feed.hop();
    EXPECT_EQ (e.keyFade, 0.0f);
    const auto out = feed.hop();
    const auto hop = (size_t) e.hopSize, start = feed.position - hop;
    for (size_t c = 0; c < 2; ++c)
        for (size_t j = 0; j < hop; ++j)
            ASSERT_NEAR (out[c][j], feed.input (c, start + j - 2048), 1e-5f) << c << " " << j;
}
