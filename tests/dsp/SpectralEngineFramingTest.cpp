// Framing, overlap-add and the low-band gate of the spectral engine, with
// frames that leave the spectrum unchanged (the engine is then a pure delay).

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

    // Feeds a continuous two-channel noise stream one hop at a time and keeps
    // the whole input, so that tests can compare the engine's buffers with it.
    struct HopFeeder
    {
        explicit HopFeeder (SpectralEngine& e) : engine (e) {}

        // One hop of fresh input; returns the hop's output.
        Channels hop (int callChannels = 2)
        {
            const int n = engine.hopSize;
            Channels block { noise (n, seed), noise (n, seed + 1000) };
            ++seed;
            for (size_t c = 0; c < 2; ++c)
                history[c].insert (history[c].end(), block[c].begin(), block[c].end());
            return run (engine, block, { n }, callChannels);
        }

        // The last fftSize input samples of a channel.
        std::vector<float> lastFrame (size_t c) const
        {
            return { history[c].end() - engine.fftSize, history[c].end() };
        }

        SpectralEngine& engine;
        Channels history { {}, {} };
        std::uint32_t seed = 1;
    };
}

//==============================================================================
TEST (SpectralFraming, ImpulseComesOutOneFrameLaterWithUnityGain)
{
    const struct { int order; bool key; int channels, at; } cases[] {
        { 11, false, 1, 0 }, { 11, false, 2, 777 }, { 11, true, 2, 5000 },
        { 13, true, 1, 3000 }, { 13, true, 2, 0 }, { 13, true, 2, 12345 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "order " << c.order << " channels " << c.channels << " at " << c.at);
        PreparedEngine p (c.order, 48000.0, c.channels, c.key);
        const int n = p.engine.fftSize;
        const int length = c.at + 333 + n + 3 * p.engine.hopSize;
        const auto at0 = (size_t) c.at, at1 = (size_t) (c.at + 333);

        Channels in ((size_t) c.channels, std::vector<float> ((size_t) length, 0.0f));
        in[0][at0] = 1.0f;
        if (c.channels == 2)
            in[1][at1] = -0.5f;

        auto out = run (p.engine, in, { 512 });

        EXPECT_NEAR (out[0][at0 + (size_t) n], 1.0f, 1e-5f);
        out[0][at0 + (size_t) n] = 0.0f;
        EXPECT_LT (maxAbs (out[0], 0, out[0].size()), 1e-6f);
        if (c.channels == 2)
        {
            EXPECT_NEAR (out[1][at1 + (size_t) n], -0.5f, 1e-5f);
            out[1][at1 + (size_t) n] = 0.0f;
            EXPECT_LT (maxAbs (out[1], 0, out[1].size()), 1e-6f);
        }
    }
}

TEST (SpectralFraming, OutputIsSilentUntilTheFirstFrameHasPassed)
{
    for (int order : { 11, 13 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (::testing::Message() << "order " << order << " channels " << channels);
            PreparedEngine p (order, 44100.0, channels, true);
            const auto n = (size_t) p.engine.fftSize, hop = (size_t) p.engine.hopSize;
            Channels in { noise (3 * (int) n, 3, 1.0f), noise (3 * (int) n, 4, 1.0f) };
            in.resize ((size_t) channels);
            const auto out = run (p.engine, in, { 100 });

            for (size_t c = 0; c < (size_t) channels; ++c)
            {
                // Read before any frame has run: exactly zero.
                EXPECT_EQ (maxAbs (out[c], 0, hop), 0.0f);
                // Earlier frames saw only the zeros before the input started.
                EXPECT_LT (maxAbs (out[c], hop, n), 1e-5f);
                EXPECT_NEAR (out[c][n], in[c][0], 1e-5f);
                EXPECT_GT (maxAbs (out[c], n, 2 * n), 0.5f);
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
        PreparedEngine p (order, 48000.0, 2, true);
        const int length = 3 * p.engine.fftSize;
        const Channels in { noise (length, 1), noise (length, 2), noise (length, 3) };
        const auto out = run (p.engine, in, { 512 });

        EXPECT_EQ (out[2], in[2]) << order;
        const auto n = (size_t) p.engine.fftSize;
        for (size_t c = 0; c < 2; ++c)
            EXPECT_NEAR (out[c][n + 10], in[c][10], 1e-5f) << order;
    }
}

TEST (SpectralFraming, OneChannelCallLeavesChannelOneAlone)
{
    for (int order : { 11, 13 })
    {
        SCOPED_TRACE (order);
        PreparedEngine p (order, 48000.0, 2, true);
        HopFeeder feed (p.engine);
        for (int i = 0; i < 6; ++i)
            feed.hop (2);

        const auto frame1 = p.engine.channels[1].inputFrame;
        const auto acc1 = p.engine.channels[1].outputAccumulator;

        // Channel 0 goes on seamlessly as a delay, now through the
        // single-channel transform.
        Channels out;
        for (int i = 0; i < 6; ++i)
        {
            const auto hop = feed.hop (1);
            out.push_back (hop[0]);
            EXPECT_EQ (hop[1], std::vector<float> (feed.history[1].end() - p.engine.hopSize, feed.history[1].end()));
        }
        EXPECT_EQ (p.engine.channels[1].inputFrame, frame1);
        EXPECT_EQ (p.engine.channels[1].outputAccumulator, acc1);

        const auto n = (size_t) p.engine.fftSize, hop = (size_t) p.engine.hopSize;
        const size_t start = 6 * hop;
        for (size_t h = 0; h < out.size(); ++h)
            for (size_t i = 0; i < hop; i += 5)
                ASSERT_NEAR (out[h][i], feed.history[0][start + h * hop + i - n], 1e-5f) << h << " " << i;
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
    compare (stereo.engine.spectrum[0], left.engine.spectrum[0]);
    compare (stereo.engine.spectrum[1], right.engine.spectrum[0]);
    EXPECT_EQ (stereo.engine.spectrum[0][0].imag(), 0.0f);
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
        std::fill (p.engine.fftBuffer.begin(), p.engine.fftBuffer.end(), marker);
        p.engine.spectrum[0][3] = { 1.0f, 1.0f };

        run (p.engine, Channels ((size_t) c.channels, std::vector<float> ((size_t) p.engine.hopSize, c.sample)));

        // The synthesis writes the bins (the first fftSize + 2 floats) in any
        // case; only the forward transform clears the rest of the buffer.
        const auto& buffer = p.engine.fftBuffer;
        const bool untouched = std::all_of (buffer.begin() + p.engine.fftSize + 2, buffer.end(),
                                            [marker] (float x) { return x == marker; });
        EXPECT_EQ (untouched, ! c.transformRuns);
        EXPECT_EQ (p.engine.spectrum[0][3], SpectralEngine::Complex {});
    }

    // The packed two-channel transform of the low band always runs.
    PreparedEngine p (13, 48000.0, 2, true);
    std::fill (p.engine.pairSpectrum.begin(), p.engine.pairSpectrum.end(), SpectralEngine::Complex { marker, marker });
    run (p.engine, Channels (2, std::vector<float> ((size_t) p.engine.hopSize, 0.0f)));
    EXPECT_EQ (p.engine.pairSpectrum[100], SpectralEngine::Complex {});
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
        e.outputGain = 0.5f;
        const auto out = feed.hop();
        EXPECT_EQ (maxAbs (out[0], 0, out[0].size()), 0.0f);
        EXPECT_EQ (maxAbs (out[1], 0, out[1].size()), 0.0f);
        EXPECT_FALSE (e.active);
        EXPECT_EQ (p.tracker.lowKeyFade, 0.0f);
        EXPECT_EQ (e.outputGain, 1.0f);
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

    // The accumulator drains over four idle frames: the hop before the fourth
    // idle frame still plays the tail of the last full frame, every hop after
    // it is silent.
    for (int idle = 1; idle <= 8; ++idle)
    {
        const auto out = feed.hop();
        EXPECT_FALSE (e.active);
        EXPECT_EQ (p.tracker.lowKeyFade, 0.0f);
        const float level = std::max (maxAbs (out[0], 0, out[0].size()), maxAbs (out[1], 0, out[1].size()));
        if (idle <= 4)
            EXPECT_GT (level, 0.0f) << idle;
        else
            EXPECT_EQ (level, 0.0f) << idle;
    }
    for (size_t c = 0; c < 2; ++c)
        EXPECT_EQ (std::vector<float> (e.channels[c].outputAccumulator), std::vector<float> ((size_t) e.fftSize, 0.0f));
}

TEST (LowBandGate, ActivationClearsSynthesisStateAndRestartsTheFade)
{
    PreparedEngine p (13, 48000.0, 2, false);
    auto& e = p.engine;
    HopFeeder feed (e);
    for (int i = 0; i < 5; ++i)
        feed.hop();

    // Leftovers of an earlier run.
    for (auto& ch : e.channels)
    {
        for (auto* v : { &ch.phaseAccumulator, &ch.previousPhase, &ch.trueFrequency, &ch.shimmerMagnitude,
                         &ch.shimmerPhase, &ch.shimmerFrequency, &ch.fillPhase, &ch.envelope, &ch.glide,
                         &ch.glideVel, &ch.chorusPhase[0], &ch.chorusPhase[1], &ch.harmonyPhase[0],
                         &ch.harmonyPhase[1], &ch.outputAccumulator, &ch.texture, &ch.shiftRatio })
            std::fill (v->begin(), v->end(), 3.0f);
        for (auto* v : { &ch.previousTarget, &ch.previousNote, &ch.previousPitch })
            std::fill (v->begin(), v->end(), 60.0f);
        ch.noiseState = 99u;
    }
    std::fill (e.previousMagnitudeSum.begin(), e.previousMagnitudeSum.end(), 2.0f);
    e.onsetHold = 0.5f;
    e.wetGain = 2.0f;
    e.inputEnergySmooth = e.outputEnergySmooth = 1.0f;
    e.inputEnergyRing = { 1.0f, 1.0f, 1.0f, 1.0f };
    e.inputEnergyIndex = 3;
    e.current.heat = 0.1f;
    e.target.heat = 0.8f;
    e.keyFade = 0.4f;
    e.outputGain = 1.0f;

    e.target.key = true;
    feed.hop();

    EXPECT_TRUE (e.active);
    EXPECT_EQ (e.activeFrames, 1);
    EXPECT_EQ (e.keyFade, 0.68359375f);   // from 0, one smoothing step
    EXPECT_EQ (p.tracker.lowKeyFade, 0.0f);
    EXPECT_EQ (e.current.heat, 0.8f);
    EXPECT_EQ (e.previousMagnitudeSum, std::vector<float> ((size_t) e.numBins, 0.0f));
    EXPECT_EQ (e.onsetHold, 0.0f);
    EXPECT_EQ (e.wetGain, 1.0f);
    EXPECT_EQ (e.outputGain, 1.0f);
    EXPECT_EQ (e.inputEnergySmooth, 0.0f);
    EXPECT_EQ (e.outputEnergySmooth, 0.0f);
    EXPECT_EQ (e.inputEnergyRing, (std::array<float, 4> {}));
    EXPECT_EQ (e.inputEnergyIndex, 3);

    const std::vector<float> zeros ((size_t) e.numBins, 0.0f), none ((size_t) e.numBins, -1000.0f),
        threes ((size_t) e.numBins, 3.0f);
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& ch = e.channels[c];
        for (const auto* v : { &ch.phaseAccumulator, &ch.previousPhase, &ch.trueFrequency, &ch.shimmerMagnitude,
                               &ch.shimmerPhase, &ch.shimmerFrequency, &ch.fillPhase, &ch.envelope, &ch.glide,
                               &ch.glideVel, &ch.chorusPhase[0], &ch.chorusPhase[1], &ch.harmonyPhase[0],
                               &ch.harmonyPhase[1] })
            EXPECT_EQ (*v, zeros);
        for (const auto* v : { &ch.previousTarget, &ch.previousNote, &ch.previousPitch })
            EXPECT_EQ (*v, none);
        // Kept across the activation.
        EXPECT_EQ (ch.texture, threes);
        EXPECT_EQ (ch.shiftRatio, threes);
        EXPECT_EQ (ch.noiseState, 99u);

        // The accumulator holds this frame's windowed contribution alone: the
        // first active frame analysed the real input of the last 8192 samples.
        const auto frame = feed.lastFrame (c);
        for (size_t j = 0; j < (size_t) e.fftSize; ++j)
        {
            const float w = e.window[j];
            ASSERT_NEAR (ch.outputAccumulator[j], frame[j] * w * w * 0.6666667f, 1e-5f) << c << " " << j;
        }
    }

    feed.hop();
    EXPECT_EQ (e.activeFrames, 2);
    EXPECT_EQ (p.tracker.lowKeyFade, 0.0f);
    feed.hop();
    EXPECT_EQ (e.activeFrames, 2);
    EXPECT_EQ (p.tracker.lowKeyFade, e.keyFade);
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
    PreparedEngine p (11, 48000.0, 2, false);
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

    // The full band has no gate: it runs every frame with key off too.
    e.target.key = false;
    for (int i = 0; i < 40; ++i)
        feed.hop();
    EXPECT_EQ (e.keyFade, 0.0f);
    const auto out = feed.hop();
    EXPECT_NEAR (out[0][0], feed.history[0][feed.history[0].size() - (size_t) e.hopSize - 2048], 1e-5f);
}
