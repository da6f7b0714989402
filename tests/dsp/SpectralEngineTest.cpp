// Structure and preparation of the spectral engine.

#include "EngineTestSupport.h"

#include "BinHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumeth::dsp;
using namespace lumeth::dsp::enginetest;

namespace
{
    // Compares two fields bit for bit instead of within a tolerance. Both sides are meant to have
    // run the same arithmetic from the same seed, so any drift is a real difference. A NaN in a
    // compared value fails even when both sides hold one.
    void expectSameField (const ModField& a, const ModField& b)
    {
        // The state is what later steps of the field continue from. Two fields with equal layers
        // but different states would look alike now and could part on the next advance.
        EXPECT_EQ (a.state, b.state);
        for (size_t i = 0; i < 4; ++i)
        {
            const auto& x = a.layers[i];
            const auto& y = b.layers[i];
            EXPECT_EQ (x.points, y.points);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_EQ (x.controls[c], y.controls[c]);
            EXPECT_EQ (x.phase, y.phase);
            EXPECT_EQ (x.rate, y.rate);
            EXPECT_EQ (x.value, y.value);
            EXPECT_EQ (x.spline, y.spline);
        }
    }

    // Per-channel half of the state comparison, again without tolerance. The checks are non-fatal,
    // so a single run reports each buffer that differs instead of stopping at the first.
    void expectSameChannel (const ChannelState& a, const ChannelState& b)
    {
        EXPECT_EQ (a.inputFrame, b.inputFrame);
        EXPECT_EQ (a.outputAccumulator, b.outputAccumulator);
        EXPECT_EQ (a.analysis.magnitude, b.analysis.magnitude);
        EXPECT_EQ (a.analysis.magnitudeSum, b.analysis.magnitudeSum);
        EXPECT_EQ (a.analysis.meanMagnitude, b.analysis.meanMagnitude);
        EXPECT_EQ (a.analysis.previousPhase, b.analysis.previousPhase);
        EXPECT_EQ (a.analysis.trueFrequency, b.analysis.trueFrequency);
        EXPECT_EQ (a.synthesis.texture, b.synthesis.texture);
        EXPECT_EQ (a.synthesis.phaseAccumulator, b.synthesis.phaseAccumulator);
        EXPECT_EQ (a.synthesis.chorusPhase, b.synthesis.chorusPhase);
        EXPECT_EQ (a.synthesis.harmonyPhase, b.synthesis.harmonyPhase);
        EXPECT_EQ (a.synthesis.harmonySpectrum, b.synthesis.harmonySpectrum);
        EXPECT_EQ (a.keyFit.shiftRatio, b.keyFit.shiftRatio);
        EXPECT_EQ (a.keyFit.previousTarget, b.keyFit.previousTarget);
        EXPECT_EQ (a.keyFit.previousNote, b.keyFit.previousNote);
        EXPECT_EQ (a.keyFit.previousPitch, b.keyFit.previousPitch);
        EXPECT_EQ (a.keyFit.glide, b.keyFit.glide);
        EXPECT_EQ (a.keyFit.glideVel, b.keyFit.glideVel);
        EXPECT_EQ (a.shaping.fillPhase, b.shaping.fillPhase);
        // Scalar that prepare seeds per channel. It has to match as well, or two engines with
        // equal buffers would go on to draw different noise.
        EXPECT_EQ (a.shaping.noiseState, b.shaping.noiseState);
        EXPECT_EQ (a.shaping.shimmerMagnitude, b.shaping.shimmerMagnitude);
        EXPECT_EQ (a.shaping.shimmerPhase, b.shaping.shimmerPhase);
        EXPECT_EQ (a.shaping.shimmerFrequency, b.shaping.shimmerFrequency);
        EXPECT_EQ (a.shaping.envelope, b.shaping.envelope);
    }

    // The tables are compared as whole vectors, so a difference in length fails here just as a
    // difference in content does.
    void expectSameTable (const FieldTable& a, const FieldTable& b)
    {
        EXPECT_EQ (a.segment, b.segment);
        EXPECT_EQ (a.segmentStart, b.segmentStart);
        EXPECT_EQ (a.t, b.t);
        EXPECT_EQ (a.t2, b.t2);
        EXPECT_EQ (a.t3, b.t3);
    }

    // Everything prepare decides, i.e. all but the members it leaves alone
    // (mute fades, input level, field curve, transform scratch).
    void expectSamePreparedState (const SpectralEngine& a, const SpectralEngine& b)
    {
        // The levels are read through load(), one element at a time, because they are not plain
        // floats that a container comparison could handle.
        for (size_t i = 0; i < 64; ++i)
            EXPECT_EQ (a.bandLevels[i].load(), b.bandLevels[i].load());
        EXPECT_EQ (a.range.lowPane, b.range.lowPane);
        EXPECT_EQ (a.range.highPane, b.range.highPane);
        EXPECT_EQ (a.synthesis.textureCents, b.synthesis.textureCents);
        EXPECT_EQ (a.synthesis.chorusShift, b.synthesis.chorusShift);
        EXPECT_EQ (a.keyFit.thirdShift, b.keyFit.thirdShift);
        EXPECT_EQ (a.keyFit.fifthShift, b.keyFit.fifthShift);
        EXPECT_EQ (a.keyFit.glideCents, b.keyFit.glideCents);
        EXPECT_EQ (a.keyFit.glideVelocity, b.keyFit.glideVelocity);
        EXPECT_EQ (a.keyFit.targetNote, b.keyFit.targetNote);
        EXPECT_EQ (a.keyFit.thirdLevel, b.keyFit.thirdLevel);
        EXPECT_EQ (a.keyFit.fifthLevel, b.keyFit.fifthLevel);
        EXPECT_EQ (a.keyFit.thirdInterval, b.keyFit.thirdInterval);
        EXPECT_EQ (a.keyFit.fifthInterval, b.keyFit.fifthInterval);
        EXPECT_EQ (a.range.inRange, b.range.inRange);
        EXPECT_EQ (a.keyFit.snapCents, b.keyFit.snapCents);
        EXPECT_EQ (a.keyFit.keyDetune, b.keyFit.keyDetune);
        EXPECT_EQ (a.keyFit.nominalNote, b.keyFit.nominalNote);
        EXPECT_EQ (a.keyFit.smoothedPitch, b.keyFit.smoothedPitch);
        EXPECT_EQ (a.keyFit.prominentFlag, b.keyFit.prominentFlag);
        EXPECT_EQ (a.synthesis.keyFrequency, b.synthesis.keyFrequency);
        EXPECT_EQ (a.synthesis.keyMagnitude, b.synthesis.keyMagnitude);
        EXPECT_EQ (a.tables.crossover, b.tables.crossover);
        EXPECT_EQ (a.share.upperWeight, b.share.upperWeight);
        EXPECT_EQ (a.synthesis.keyReference, b.synthesis.keyReference);
        EXPECT_EQ (a.scratch.cumulativeScratch, b.scratch.cumulativeScratch);
        EXPECT_EQ (a.share.ownerWeight, b.share.ownerWeight);
        EXPECT_EQ (a.keyFit.ownerProminent, b.keyFit.ownerProminent);
        EXPECT_EQ (a.keyFit.owner, b.keyFit.owner);
        EXPECT_EQ (a.keyFit.peaks, b.keyFit.peaks);
        EXPECT_EQ (a.keyFit.snapSemitones, b.keyFit.snapSemitones);
        EXPECT_EQ (a.binLimit, b.binLimit);
        EXPECT_EQ (a.magnitudeBins, b.magnitudeBins);
        EXPECT_EQ (a.active, b.active);
        // Plain counters and flags matter here as much as buffers: an engine that kept its old
        // counters after a second prepare would start its frames at a different point from a fresh
        // one.
        EXPECT_EQ (a.activeFrames, b.activeFrames);
        EXPECT_EQ (a.keyFade, b.keyFade);
        EXPECT_EQ (a.range.logLow, b.range.logLow);
        EXPECT_EQ (a.range.logHigh, b.range.logHigh);
        EXPECT_EQ (a.range.curveLogLow, b.range.curveLogLow);
        EXPECT_EQ (a.range.curveLogHigh, b.range.curveLogHigh);
        EXPECT_EQ (a.modulation.chorusTime, b.modulation.chorusTime);
        EXPECT_EQ (a.sampleRate, b.sampleRate);
        EXPECT_EQ (a.numChannels, b.numChannels);
        EXPECT_EQ (a.hopCounter, b.hopCounter);
        EXPECT_EQ (a.current.heat, b.current.heat);
        EXPECT_EQ (a.current.key, b.current.key);
        EXPECT_EQ (a.current.mask, b.current.mask);
        EXPECT_EQ (a.levelMatch.wetGain, b.levelMatch.wetGain);
        EXPECT_EQ (a.levelMatch.outputGain, b.levelMatch.outputGain);
        EXPECT_EQ (a.levelMatch.inputEnergySmooth, b.levelMatch.inputEnergySmooth);
        EXPECT_EQ (a.levelMatch.outputEnergySmooth, b.levelMatch.outputEnergySmooth);
        EXPECT_EQ (a.levelMatch.inputEnergyRing, b.levelMatch.inputEnergyRing);
        EXPECT_EQ (a.levelMatch.inputEnergyIndex, b.levelMatch.inputEnergyIndex);
        EXPECT_EQ (a.tables.window, b.tables.window);
        EXPECT_EQ (a.tables.logPosition, b.tables.logPosition);
        EXPECT_EQ (a.tables.lowFade, b.tables.lowFade);
        EXPECT_EQ (a.analysis.previousMagnitudeSum, b.analysis.previousMagnitudeSum);
        for (size_t i = 0; i < 4; ++i)
            expectSameTable (a.tables.fieldTables[i], b.tables.fieldTables[i]);
        EXPECT_EQ (a.tables.logPositionPow, b.tables.logPositionPow);
        EXPECT_EQ (a.analysis.onsetHold, b.analysis.onsetHold);
        // Both channels are compared whatever channel count the engine was prepared for, since
        // prepare sizes and seeds both even when it holds one.
        for (size_t c = 0; c < 2; ++c)
        {
            expectSameChannel (a.channels[c], b.channels[c]);
            expectSameField (a.modulation.channelField[c], b.modulation.channelField[c]);
            expectSameField (a.modulation.seedField[c], b.modulation.seedField[c]);
        }
        expectSameField (a.modulation.sharedField, b.modulation.sharedField);
        expectSameField (a.modulation.spreadField, b.modulation.spreadField);
        EXPECT_EQ (a.modulation.spreadFieldBins, b.modulation.spreadFieldBins);
        EXPECT_EQ (a.modulation.rippleSum, b.modulation.rippleSum);
        EXPECT_EQ (a.modulation.ripplePhase, b.modulation.ripplePhase);
        EXPECT_EQ (a.modulation.rippleSpeed, b.modulation.rippleSpeed);
        EXPECT_EQ (a.modulation.lfoPhase1, b.modulation.lfoPhase1);
        EXPECT_EQ (a.modulation.lfoPhase2, b.modulation.lfoPhase2);
        EXPECT_EQ (a.modulation.transientEnvelope, b.modulation.transientEnvelope);
        EXPECT_EQ (a.modulation.transientTime, b.modulation.transientTime);
        EXPECT_EQ (a.analysis.onset, b.analysis.onset);
        EXPECT_EQ (a.analysis.spectrum, b.analysis.spectrum);
        EXPECT_EQ (a.synthesis.outSpectrum, b.synthesis.outSpectrum);
        EXPECT_EQ (a.modulation.channelFieldBins, b.modulation.channelFieldBins);
        EXPECT_EQ (a.modulation.seedFieldBins, b.modulation.seedFieldBins);
        EXPECT_EQ (a.modulation.sharedFieldBins, b.modulation.sharedFieldBins);
        EXPECT_EQ (a.keyFit.shiftBins, b.keyFit.shiftBins);
        EXPECT_EQ (a.synthesis.channel0Texture, b.synthesis.channel0Texture);
        EXPECT_EQ (a.tables.bandLow, b.tables.bandLow);
        EXPECT_EQ (a.tables.bandHigh, b.tables.bandHigh);
        EXPECT_EQ (a.tables.bandTilt, b.tables.bandTilt);
    }

    // Where every buffer of the engine lives; unchanged when a re-prepare
    // refilled the storage in place instead of allocating.
    std::vector<const void*> bufferAddresses (const SpectralEngine& e)
    {
        // Addresses are appended in a fixed order, so lists taken from the same engine at two
        // moments can be compared element by element. A buffer that was reallocated, or swapped
        // with another, shows up as a changed entry. A buffer newly added to the engine has to be
        // added here too, or its reallocation goes unnoticed.
        std::vector<const void*> out;
        // Generic so that vectors of any element type can go into one list: data() converts to
        // const void* whatever it points at.
        const auto add = [&out] (const auto& v) { out.push_back (v.data()); };
        const auto addField = [&add] (const ModField& f)
        {
            for (const auto& layer : f.layers)
            {
                for (const auto& c : layer.controls)
                    add (c);
                add (layer.phase);
                add (layer.rate);
                add (layer.value);
                add (layer.spline);
            }
        };

        // A braced list in a range-for needs one pointer type, so the buffers are grouped by
        // element type into separate loops. Arrays of two vectors are listed one vector at a time,
        // because each has storage of its own.
        for (const auto* v : { &e.range.lowPane, &e.range.highPane, &e.synthesis.textureCents, &e.synthesis.chorusShift[0], &e.synthesis.chorusShift[1],
                               &e.keyFit.thirdShift, &e.keyFit.fifthShift, &e.keyFit.glideCents, &e.keyFit.glideVelocity, &e.keyFit.targetNote,
                               &e.keyFit.thirdLevel, &e.keyFit.fifthLevel, &e.keyFit.thirdInterval, &e.keyFit.fifthInterval, &e.range.inRange,
                               &e.keyFit.snapCents, &e.keyFit.keyDetune, &e.keyFit.nominalNote, &e.keyFit.smoothedPitch, &e.keyFit.prominentFlag,
                               &e.synthesis.keyFrequency, &e.synthesis.keyMagnitude, &e.tables.crossover, &e.share.upperWeight, &e.synthesis.keyReference,
                               &e.scratch.cumulativeScratch, &e.share.ownerWeight[0], &e.share.ownerWeight[1], &e.keyFit.ownerProminent[0],
                               &e.keyFit.ownerProminent[1], &e.tables.window, &e.tables.logPosition, &e.tables.lowFade, &e.analysis.previousMagnitudeSum,
                               &e.tables.logPositionPow, &e.modulation.spreadFieldBins, &e.modulation.rippleSum, &e.scratch.fftBuffer,
                               &e.modulation.channelFieldBins[0], &e.modulation.channelFieldBins[1], &e.modulation.seedFieldBins[0],
                               &e.modulation.seedFieldBins[1], &e.modulation.sharedFieldBins, &e.keyFit.shiftBins, &e.synthesis.channel0Texture })
            add (*v);
        // The integer buffers. peaks is normally cleared and refilled; its address stays the same
        // as long as it never grows past its reserved capacity.
        for (const auto* v : { &e.keyFit.owner, &e.keyFit.peaks, &e.keyFit.snapSemitones })
            add (*v);
        // The pair buffers stay empty for order 11, so their entries only carry information for
        // order 13.
        for (const auto* v : { &e.scratch.pairBuffer, &e.scratch.pairSpectrum, &e.analysis.spectrum[0], &e.analysis.spectrum[1],
                               &e.synthesis.outSpectrum[0], &e.synthesis.outSpectrum[1] })
            add (*v);
        for (const auto& t : e.tables.fieldTables)
        {
            add (t.segment);
            add (t.segmentStart);
            add (t.t);
            add (t.t2);
            add (t.t3);
        }
        for (const auto& ch : e.channels)
        {
            for (const auto* v : { &ch.inputFrame, &ch.outputAccumulator, &ch.synthesis.phaseAccumulator, &ch.analysis.previousPhase,
                                   &ch.analysis.trueFrequency, &ch.synthesis.texture, &ch.keyFit.shiftRatio, &ch.shaping.shimmerMagnitude,
                                   &ch.shaping.shimmerPhase, &ch.shaping.shimmerFrequency, &ch.shaping.fillPhase, &ch.shaping.envelope,
                                   &ch.analysis.magnitude, &ch.analysis.magnitudeSum, &ch.analysis.meanMagnitude,
                                   &ch.keyFit.previousTarget, &ch.keyFit.previousNote, &ch.keyFit.previousPitch, &ch.keyFit.glide,
                                   &ch.keyFit.glideVel, &ch.synthesis.chorusPhase[0], &ch.synthesis.chorusPhase[1],
                                   &ch.synthesis.harmonyPhase[0], &ch.synthesis.harmonyPhase[1] })
                add (*v);
            add (ch.synthesis.harmonySpectrum);
        }
        for (size_t c = 0; c < 2; ++c)
        {
            addField (e.modulation.channelField[c]);
            addField (e.modulation.seedField[c]);
        }
        addField (e.modulation.sharedField);
        addField (e.modulation.spreadField);
        return out;
    }

    // Centre frequency of bin k. At 48 kHz a bin is 23.4375 Hz wide for order 11 (2048 points) and
    // 5.859375 Hz wide for order 13 (8192 points).
    float binHz (const SpectralEngine& e, int k)
    {
        return (float) e.sampleRate * (float) k / (float) e.fftSize;
    }
}

//==============================================================================
TEST (SpectralEngine, ConstructionState)
{
    // The hop is a quarter of the frame and the bins are size / 2 + 1. The smoothing factors
    // belong together: the order 13 hop is four times as long, and 1 - (1 - 0.25)^4 = 0.68359375,
    // so one of its steps covers as much as four steps at 0.25. Both values are exact in float,
    // which allows the equality check below.
    const struct { int order, size, hop, bins, binLimit, magnitudeBins, pair; float smoothing; } cases[] {
        { 11, 2048, 512, 1025, 1024, 1025, 0, 0.25f },
        { 13, 8192, 2048, 4097, 4096, 4097, 8192, 0.68359375f },
    };

    for (const auto& c : cases)
    {
        SpectralEngine e (c.order);
        EXPECT_EQ (e.getFftSize(), c.size);
        EXPECT_EQ (e.hopSize, c.hop);
        EXPECT_EQ (e.numBins, c.bins);
        EXPECT_EQ (e.isLowBand, c.order == 13);
        EXPECT_EQ (e.frameSmoothing, c.smoothing);
        // Before prepare there is no rate to derive limits from, so they start at the full range:
        // the last bin index and the bin count.
        EXPECT_EQ (e.binLimit, c.binLimit);
        EXPECT_EQ (e.magnitudeBins, c.magnitudeBins);
        // Twice the frame length in floats. This buffer already exists after construction because
        // its size depends on the order alone, not on rate or channel count.
        EXPECT_EQ (e.scratch.fftBuffer, std::vector<float> ((size_t) (2 * c.size), 0.0f));
        EXPECT_EQ (e.scratch.pairBuffer.size(), (size_t) c.pair);
        EXPECT_EQ (e.scratch.pairSpectrum.size(), (size_t) c.pair);
        // Tables and channel buffers, by contrast, get their storage in prepare. Empty ones are
        // how an unprepared engine looks.
        EXPECT_TRUE (e.tables.window.empty());
        EXPECT_TRUE (e.channels[0].inputFrame.empty());
        // Seeds start at 1 and are replaced by the real per-channel seeds in prepare.
        EXPECT_EQ (e.channels[1].shaping.noiseState, 1u);
        EXPECT_EQ (e.modulation.sharedField.state, 1u);
        EXPECT_EQ (e.modulation.sharedField.layers[0].points, 0);
        EXPECT_EQ (e.bandLevels[0].load(), -120.0f);   // nothing measured: silence
        EXPECT_EQ (e.fieldCurve[95].load(), 0.0f);
        // Range edges are log2 of Hz: 7 and 13 stand for 128 Hz and 8192 Hz. They are placeholders
        // until prepare takes the logs of the snapshot's lo and hi.
        EXPECT_EQ (e.range.logLow, 7.0f);
        EXPECT_EQ (e.range.logHigh, 13.0f);
        // Far below any audible edge, so the first curve update sees a move and computes the
        // curves.
        EXPECT_EQ (e.range.curveLogLow, -100.0f);
        EXPECT_EQ (e.sampleRate, 48000.0);
        EXPECT_EQ (e.numChannels, 2);
        EXPECT_EQ (e.modulation.transientTime, 1.0f);
        EXPECT_EQ (e.levelMatch.outputGain, 1.0f);
        EXPECT_FALSE (e.active);
        EXPECT_EQ (e.target.mask, 0xAB5);
        EXPECT_EQ (e.current.hi, 8000.0f);
        EXPECT_EQ (e.modulation.ripplePhase[3], 0.0f);

        // Not prepared: pushing samples leaves them alone.
        std::vector<float> x { 1.0f, 2.0f, 3.0f };
        float* p[] { x.data() };
        // The frame buffers are still empty at this point, so a push that went on to read or write
        // them would run out of bounds. It has to return before that.
        e.pushSamples (p, 1, 3);
        EXPECT_EQ (x, (std::vector<float> { 1.0f, 2.0f, 3.0f }));
    }
}

// Limits for order 13 depend on the rate, while those for order 11 always span the whole spectrum.
TEST (SpectralEngine, BinLimitsFollowTheRate)
{
    // The expected binLimit is 1000 Hz in bins, rounded up and held to 8..4096. At 48000, 1000 *
    // 8192 / 48000 = 170.67 gives 171. At 2048000 the result would be 4 and is raised to 8; at
    // 1000 it would be 8192 and is cut to 4096. magnitudeBins reaches somewhat further and is
    // capped at the bin count, 4097.
    const struct { double rate; int binLimit, magnitudeBins; } cases[] {
        { 44100.0, 186, 205 }, { 48000.0, 171, 189 }, { 88200.0, 93, 104 }, { 96000.0, 86, 97 },
        { 192000.0, 43, 50 }, { 8000.0, 1024, 1113 }, { 2048000.0, 8, 12 }, { 4000000.0, 8, 12 },
        { 1000.0, 4096, 4097 },
    };

    for (const auto& c : cases)
    {
        KeyTracker tracker;
        // Both orders share one tracker and one rate, so a row shows the two kinds of limits side
        // by side.
        SpectralEngine low (13), full (11);
        low.prepare (c.rate, 2, &tracker);
        full.prepare (c.rate, 2, &tracker);
        EXPECT_EQ (low.binLimit, c.binLimit) << c.rate;
        EXPECT_EQ (low.magnitudeBins, c.magnitudeBins) << c.rate;
        EXPECT_EQ (full.binLimit, 1024) << c.rate;
        EXPECT_EQ (full.magnitudeBins, 1025) << c.rate;
    }

    // A rate that is not a number or not positive still gives held limits.
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        // These rates would give a division by zero, a negative bin or a NaN, and converting such
        // a value to an integer is undefined in C++. The test pins only bounds, not exact values,
        // and passes a null tracker, which prepare has to accept.
        SpectralEngine low (13);
        low.prepare (rate, 2, nullptr);
        EXPECT_GE (low.binLimit, 8);
        EXPECT_LE (low.binLimit, 4096);
        EXPECT_LE (low.magnitudeBins, 4097);
        for (size_t b = 0; b < 64; ++b)
        {
            // Even here the bands must be usable as index ranges: starting above bin 0, at least
            // one bin long and ending inside the spectrum.
            EXPECT_GE (low.tables.bandLow[b], 1);
            EXPECT_GT (low.tables.bandHigh[b], low.tables.bandLow[b]);
            EXPECT_LE (low.tables.bandHigh[b], 4096);
        }
    }
}

TEST (SpectralEngine, PreparesForEveryRateAndChannelCount)
{
    const double rates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    // The channel count is held to 1..2, so 0 and -3 become 1 and 6 becomes 2.
    const struct { int given, held; } counts[] { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 6, 2 }, { -3, 1 } };

    for (int order : { 11, 13 })
        for (double rate : rates)
            for (const auto& count : counts)
            {
                SCOPED_TRACE (::testing::Message() << "order " << order << " rate " << rate << " channels " << count.given);
                PreparedEngine p (order, rate, count.given, true, 0.0f);
                const auto& e = p.engine;
                const auto n = (size_t) e.numBins;

                EXPECT_EQ (e.numChannels, count.held);
                EXPECT_EQ (e.tracker, &p.tracker);
                // Both channel states are checked for each count: a mono engine still sizes its
                // second channel.
                for (const auto& ch : e.channels)
                {
                    EXPECT_EQ (ch.inputFrame.size(), (size_t) e.fftSize);
                    EXPECT_EQ (ch.outputAccumulator.size(), (size_t) e.fftSize);
                    // This sum has one entry more than there are bins, as has cumulativeScratch
                    // below; most other per-bin buffers have exactly n.
                    EXPECT_EQ (ch.analysis.magnitudeSum.size(), n + 1);
                    // Filled with -1000 rather than 0, because 0 could be mistaken for a real
                    // previous pitch.
                    EXPECT_EQ (ch.keyFit.previousPitch, std::vector<float> (n, -1000.0f));
                    EXPECT_EQ (ch.synthesis.harmonySpectrum.size(), n);
                }
                EXPECT_EQ (e.share.ownerWeight[1], std::vector<float> (n, 1.0f));
                // -1 is not a valid index, so it can't be confused with bin 0.
                EXPECT_EQ (e.keyFit.owner, std::vector<int> (n, -1));
                // Empty but with room for n entries, so adding up to one peak per bin later does
                // not allocate.
                EXPECT_TRUE (e.keyFit.peaks.empty());
                EXPECT_GE (e.keyFit.peaks.capacity(), n);
                EXPECT_EQ (e.scratch.cumulativeScratch.size(), n + 1);
                EXPECT_EQ (e.keyFade, 1.0f);
                for (size_t b = 0; b < 64; ++b)
                {
                    EXPECT_EQ (e.bandLevels[b].load(), -120.0f);
                    EXPECT_GE (e.tables.bandLow[b], 1);
                    // With low at most numBins - 2 and high at most numBins - 1, a band pushed
                    // against the top still holds one bin. This matters at low rates: at 22050 Hz
                    // the spectrum ends at 11025 Hz, while the top band starts near 17.2 kHz.
                    EXPECT_LE (e.tables.bandLow[b], e.numBins - 2);
                    EXPECT_GT (e.tables.bandHigh[b], e.tables.bandLow[b]);
                    EXPECT_LE (e.tables.bandHigh[b], e.numBins - 1);
                }

                // At mix 0 it runs as a pure delay of one frame on the held
                // channel count (the low band once its crossover share is whole).
                const int from = wholeShareFrom (e), length = from + 2 * e.fftSize;
                Channels in { passingSignal (e, length, 1), passingSignal (e, length, 2) };
                const auto out = run (p.engine, in, { 512 });
                // The step of 97 shares no factor with the hop or the 512-sample block, so the
                // probes land at varying offsets inside both instead of hitting the same spot each
                // time.
                for (int t = from; t < length; t += 97)
                {
                    // Output at t is the input one frame earlier. The start has to be at least
                    // fftSize, or the cast of a negative difference would wrap to a huge index.
                    const auto i = (size_t) (t - e.fftSize);
                    // ASSERT stops at the first bad sample rather than reporting hundreds. The
                    // small tolerance leaves room for float rounding.
                    ASSERT_NEAR (out[0][(size_t) t], in[0][i], 1e-5f) << t;
                    if (count.held == 2)
                    {
                        ASSERT_NEAR (out[1][(size_t) t], in[1][i], 1e-5f) << t;
                    }
                }
                if (count.held == 1)
                {
                    // With one held channel the second buffer must come back exactly as it went
                    // in: neither processed nor delayed, hence equality and no offset.
                    EXPECT_EQ (out[1], in[1]);
                }
            }
}

TEST (SpectralEngine, AnalysisBands)
{
    // 64 bands split 30 Hz to 19 kHz evenly in log frequency. The lower edge is rounded down to a
    // bin and the upper edge up: band 63 at 48 kHz and order 11 runs from about 17178 Hz (bin
    // 732.9, so 732) to 19000 Hz (bin 810.7, so 811). Tilt is 3 dB per octave from 1 kHz, taken at
    // the band's geometric centre: band 0 centres near 31.55 Hz, 4.986 octaves below, giving
    // -14.96. NAN marks a row whose tilt is not checked.
    const struct { int order; double rate; int band, low, high; float tilt; } cases[] {
        { 11, 48000.0, 0, 1, 2, -14.9586f },
        { 11, 48000.0, 1, 1, 2, NAN },
        { 11, 48000.0, 20, 9, 11, -6.2334f },
        { 11, 48000.0, 40, 72, 80, 2.4917f },
        { 11, 48000.0, 63, 732, 811, 12.5257f },
        { 11, 44100.0, 63, 797, 883, 12.5257f },
        { 13, 48000.0, 0, 5, 6, -14.9586f },
        { 13, 48000.0, 63, 2931, 3243, 12.5257f },
    };

    for (const auto& c : cases)
    {
        PreparedEngine p (c.order, c.rate, 2);
        const auto b = (size_t) c.band;
        EXPECT_EQ (p.engine.tables.bandLow[b], c.low) << c.order << " " << c.rate << " band " << c.band;
        EXPECT_EQ (p.engine.tables.bandHigh[b], c.high) << c.order << " " << c.rate << " band " << c.band;
        // NaN compares unequal to everything, itself included, so the marker has to be found with
        // isnan.
        if (! std::isnan (c.tilt))
        {
            EXPECT_NEAR (p.engine.tables.bandTilt[b], c.tilt, 1e-4f) << c.band;
        }
    }

    // Tilts rise by 3 dB per octave: 64 bands span log2(633.33) octaves.
    PreparedEngine p (11, 48000.0, 2);
    // log2(19000 / 30) is about 9.307 octaves; times 3 dB and divided by 64 bands, that makes
    // about 0.436 dB from one band to the next.
    const float step = 3.0f * std::log2 (19000.0f / 30.0f) / 64.0f;
    for (size_t b = 1; b < 64; ++b)
        EXPECT_NEAR (p.engine.tables.bandTilt[b] - p.engine.tables.bandTilt[b - 1], step, 1e-4f);
}

TEST (SpectralEngine, PeriodicHannWindow)
{
    for (int order : { 11, 13 })
    {
        PreparedEngine p (order, 48000.0, 2);
        const auto& w = p.engine.tables.window;
        const int n = p.engine.fftSize;
        // Fatal on purpose: the checks that follow index by n and would read out of bounds on a
        // shorter window.
        ASSERT_EQ ((int) w.size(), n);
        EXPECT_EQ (w[0], 0.0f);
        EXPECT_EQ (w[(size_t) n / 2], 1.0f);
        // Tells a periodic window from a symmetric one, whose last sample would be 0 like its
        // first.
        EXPECT_GT (w[(size_t) n - 1], 0.0f);
        EXPECT_NEAR (w[(size_t) n / 4], 0.5f, 1e-6f);

        // Periodic: w[i] = w[n - i]; the squares of four frames a quarter
        // frame apart add up to 1.5 everywhere.
        for (int i = 1; i < n; i += 13)
            EXPECT_NEAR (w[(size_t) i], w[(size_t) (n - i)], 1e-6f);
        // The sum repeats every quarter frame, so the first quarter covers the whole window. At i
        // = 0 the four values are 0, 0.5, 1 and 0.5, and their squares give 0 + 0.25 + 1 + 0.25 =
        // 1.5. A frame windowed twice and overlapped at this hop therefore has constant gain.
        for (int i = 0; i < n / 4; i += 7)
        {
            float sum = 0.0f;
            for (int f = 0; f < 4; ++f)
                sum += w[(size_t) (i + f * n / 4)] * w[(size_t) (i + f * n / 4)];
            EXPECT_NEAR (sum, 1.5f, 1e-5f) << i;
        }
    }
}

TEST (SpectralEngine, PerBinTables)
{
    for (int order : { 11, 13 })
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            PreparedEngine p (order, rate, 2);
            const auto& e = p.engine;
            for (int k = 0; k < e.numBins; ++k)
            {
                const auto uk = (size_t) k;
                const float f = binHz (e, k);
                // The crossover is whole up to 599 Hz and gone from 610 Hz. With order 11 at 48
                // kHz a single bin falls between, bin 26 at 609.375 Hz, while order 13 has
                // narrower bins and so places more of them on the slope.
                if (f <= 599.0f)
                {
                    ASSERT_EQ (e.tables.crossover[uk], 1.0f) << f;
                }
                if (f >= 610.0f)
                {
                    ASSERT_EQ (e.tables.crossover[uk], 0.0f) << f;
                }
                if (f <= 90.0f)
                {
                    ASSERT_EQ (e.tables.lowFade[uk], 0.0f) << f;
                }
                if (f >= 220.0f)
                {
                    ASSERT_EQ (e.tables.lowFade[uk], 1.0f) << f;
                }
                if (f <= 30.0f)
                {
                    ASSERT_EQ (e.tables.logPosition[uk], 0.0f) << f;
                }
                // Position is 0 at 30 Hz and 1 at 19 kHz on a log scale. The max keeps lower bins,
                // bin 0 among them, at 0 instead of taking the log of 0. There is no upper clamp:
                // 24 kHz gives ln(800) / ln(633.33), about 1.036.
                ASSERT_NEAR (e.tables.logPosition[uk], std::log (std::max (30.0f, f) / 30.0f) / std::log (633.3333f), 1e-6f);
                // Derived from the stored position, which is never negative, so the fractional
                // power is always defined.
                ASSERT_NEAR (e.tables.logPositionPow[uk], std::pow (e.tables.logPosition[uk], 1.2f), 1e-6f);
                if (f > 599.0f && f < 610.0f)
                {
                    ASSERT_GT (e.tables.crossover[uk], 0.0f) << f;
                    ASSERT_LT (e.tables.crossover[uk], 1.0f) << f;
                }
                // Bin 0 has no predecessor. For the others the tables may stay level but never
                // turn back: crossover only falls, the other two only rise.
                if (k > 0)
                {
                    ASSERT_LE (e.tables.crossover[uk], e.tables.crossover[uk - 1]);
                    ASSERT_GE (e.tables.lowFade[uk], e.tables.lowFade[uk - 1]);
                    ASSERT_GE (e.tables.logPosition[uk], e.tables.logPosition[uk - 1]);
                }
            }
        }

    // 19 kHz sits at position 1 (full band at 38 kHz: bin 1024 is 19 kHz).
    PreparedEngine p (11, 38000.0, 2);
    EXPECT_NEAR (p.engine.tables.logPosition[1024], 1.0f, 1e-6f);
}

TEST (SpectralEngine, SeedsOfFieldsAndNoise)
{
    // Pins the seeds as literals, since changing one changes the sound of each later render. The
    // two noise seeds lie 77 apart, and the second channel field seed is twice the first modulo
    // 2^32: 0x9E3779B9 doubled is 0x13C6EF372, which loses its top bit.
    EXPECT_EQ (SpectralEngine::noiseSeed (0), 0x01234567u);
    EXPECT_EQ (SpectralEngine::noiseSeed (1), 0x012345B4u);
    EXPECT_EQ (SpectralEngine::channelFieldSeed (0), 0x9E3779B9u);
    EXPECT_EQ (SpectralEngine::channelFieldSeed (1), 0x3C6EF372u);
    EXPECT_EQ (SpectralEngine::seedFieldSeed (0), 0x91C35F41u);
    EXPECT_EQ (SpectralEngine::seedFieldSeed (1), 0x17AF29ACu);

    // Prepared for one channel on purpose: the second channel's fields and noise must be seeded
    // all the same.
    PreparedEngine p (11, 48000.0, 1);
    const auto& e = p.engine;

    // The fields are held by reference, so the rows look at the engine's own state and nothing is
    // copied. The seed fields are built with a base rate of 2.5, the others with 1.
    const struct { const ModField& field; std::uint32_t seed; float baseRate; } fields[] {
        { e.modulation.sharedField, 0xC2B2AE35u, 1.0f },
        { e.modulation.spreadField, 668265263u, 1.0f },
        { e.modulation.channelField[0], 0x9E3779B9u, 1.0f },
        { e.modulation.channelField[1], 0x3C6EF372u, 1.0f },
        { e.modulation.seedField[0], 0x91C35F41u, 2.5f },
        { e.modulation.seedField[1], 0x17AF29ACu, 2.5f },
    };
    for (const auto& f : fields)
    {
        // A field built here from the same seed and rate is the reference. This checks which
        // arguments prepare passes to build, not what build makes of them.
        ModField expected;
        expected.build (f.seed, f.baseRate);
        expectSameField (f.field, expected);
    }
    EXPECT_EQ (e.channels[0].shaping.noiseState, 0x01234567u);
    EXPECT_EQ (e.channels[1].shaping.noiseState, 0x012345B4u);

    // The starting phases are (i + 0.3) / 6, spread evenly over one cycle: 0.3 / 6 = 0.05, 1.3 / 6
    // = 0.2167, and so on. The speeds alternate in sign, so neighbouring ripples run in opposite
    // directions.
    EXPECT_EQ (e.modulation.ripplePhase, (std::array<float, 6> { 0.05f, 0.21666667f, 0.38333335f, 0.55f, 0.7166667f, 0.8833333f }));
    EXPECT_EQ (e.modulation.rippleSpeed, (std::array<float, 6> { 0.06f, -0.085f, 0.11f, -0.045f, 0.075f, -0.12f }));
}

TEST (SpectralEngine, PrepareTakesTheSnapshot)
{
    // In the last row both edges are out of bounds: lo 5 is raised to 10, and hi 3, which lies
    // below lo, ends up at 10 as well, leaving an empty but ordered range.
    const struct { bool key; float lo, hi, keyFade, logLow, logHigh; } cases[] {
        { false, 30.0f, 8000.0f, 0.0f, std::log2 (30.0f), std::log2 (8000.0f) },
        { true, 200.0f, 2000.0f, 1.0f, std::log2 (200.0f), std::log2 (2000.0f) },
        { true, 5.0f, 3.0f, 1.0f, std::log2 (10.0f), std::log2 (10.0f) },
    };

    for (int order : { 11, 13 })
        for (const auto& c : cases)
        {
            KeyTracker tracker;
            SpectralEngine e (order);
            // The targets are set before prepare, which copies them into current and jumps there.
            // Set afterwards, they would not show in the values checked below.
            e.target.key = c.key;
            e.target.lo = c.lo;
            e.target.hi = c.hi;
            e.target.heat = 0.9f;
            // Values that are unlikely as defaults, so a prepare that reset these members would be
            // noticed.
            e.muteLowFade = 0.3f;
            e.analysis.inputLevel = 0.4f;
            e.prepare (48000.0, 2, &tracker);

            // The key fade starts at its end value, 0 or 1, instead of ramping there over the
            // first frames.
            EXPECT_EQ (e.keyFade, c.keyFade);
            EXPECT_FLOAT_EQ (e.range.logLow, c.logLow);
            EXPECT_FLOAT_EQ (e.range.logHigh, c.logHigh);
            // Resetting these makes the curves stale, so the next update computes them for the new
            // rate and edges.
            EXPECT_EQ (e.range.curveLogLow, -100.0f);
            EXPECT_EQ (e.range.curveLogHigh, -100.0f);
            EXPECT_EQ (e.current.heat, 0.9f);
            EXPECT_EQ (e.current.key, c.key);
            EXPECT_FALSE (e.active);
            // Left alone by prepare.
            EXPECT_EQ (e.muteLowFade, 0.3f);
            EXPECT_EQ (e.analysis.inputLevel, 0.4f);
        }
}

TEST (SpectralEngine, TwoPreparesGiveIdenticalStateWithoutReallocating)
{
    for (int order : { 11, 13 })
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (::testing::Message() << "order " << order << " channels " << channels);
            // Two engines prepared alike. One stays untouched as the reference, the other is run
            // and altered before its second prepare.
            PreparedEngine fresh (order, 44100.0, channels, true);
            PreparedEngine used (order, 44100.0, channels, true);

            // Frames in between, with state scribbled over as later stages would.
            Channels in { noise (5 * used.engine.fftSize, 7), noise (5 * used.engine.fftSize, 8) };
            run (used.engine, in, { 300, 1000 });
            auto& e = used.engine;
            // From here on, each write leaves a value that prepare would not produce. Anything
            // prepare forgets to reset then shows up in the comparison with the fresh engine.
            e.channels[1].shaping.envelope[3] = 5.0f;
            // Advancing moves the field on from its start, so only a full rebuild from the seed
            // can bring it back.
            e.modulation.channelField[0].advance (0.3f, 1.0f);
            e.modulation.sharedField.advance (0.3f, 1.0f);
            e.keyFit.peaks.push_back (12);
            e.bandLevels[5].store (-3.0f);
            e.levelMatch.inputEnergyRing[2] = 1.0f;
            e.modulation.ripplePhase[0] = 0.9f;
            e.range.logLow = 3.0f;
            e.levelMatch.wetGain = 2.0f;

            // Taken after the run and the writes above, so a change can only come from the second
            // prepare. Rate and channel count stay the same, which means no buffer needs a new
            // size.
            const auto before = bufferAddresses (e);
            e.prepare (44100.0, channels, &used.tracker);
            EXPECT_EQ (bufferAddresses (e), before);

            // Field output after a prepare restarts identically.
            expectSamePreparedState (e, fresh.engine);
        }
}

TEST (SpectralEngine, RangeCurvesUpdateOnlyWhenAnEdgeMoves)
{
    PreparedEngine p (11, 48000.0, 2);
    auto& e = p.engine;
    const auto n = (size_t) e.numBins;

    // Reference buffers, sized up front and overwritten on each call of the lambda below.
    std::vector<float> inRange (n), lowPane (n), highPane (n);
    const auto expectCurvesFor = [&] (float logLow, float logHigh)
    {
        // The free function is given the rate and frame size of p directly, so they have to change
        // together with the engine's setup. Results are compared exactly, since both sides run the
        // same computation.
        computeRangeCurves (48000.0, 2048, logLow, logHigh, inRange, lowPane, highPane);
        EXPECT_EQ (e.range.inRange, inRange);
        EXPECT_EQ (e.range.lowPane, lowPane);
        EXPECT_EQ (e.range.highPane, highPane);
    };

    // Prepare zeroes the curves; the first update always computes them.
    EXPECT_EQ (e.range.inRange, std::vector<float> (n, 0.0f));
    e.range.logLow = std::log2 (200.0f);
    e.range.logHigh = std::log2 (2000.0f);
    e.updateRangeCurves();
    expectCurvesFor (e.range.logLow, e.range.logHigh);
    EXPECT_EQ (e.range.curveLogLow, e.range.logLow);

    // The threshold lies between 0.0009 and 0.0011 in log2 units; 0.001 octave is about 0.14 Hz at
    // 200 Hz. In the first row the two edges move by 0.0018 in total without a recompute, so each
    // edge is judged on its own. Near 11, floats are about 0.000001 apart, fine enough to tell the
    // two steps apart.
    const float low0 = e.range.logLow, high0 = e.range.logHigh;
    const struct { float dLow, dHigh; bool recomputes; } cases[] {
        { 0.0009f, -0.0009f, false },
        { 0.0009f, 0.0f, false },
        { 0.0011f, 0.0f, true },
        { 0.0f, -0.0011f, true },
        { -0.5f, 0.5f, true },
    };
    for (const auto& c : cases)
    {
        // Start from curves computed at the reference edges.
        e.range.logLow = low0;
        e.range.logHigh = high0;
        // Invalidating one edge is enough, since a move of either one triggers the update. Without
        // this, a row could inherit curves from the row before and start from the wrong reference.
        e.range.curveLogLow = -100.0f;
        e.updateRangeCurves();

        e.range.logLow = low0 + c.dLow;
        e.range.logHigh = high0 + c.dHigh;
        e.updateRangeCurves();
        if (c.recomputes)
        {
            EXPECT_EQ (e.range.curveLogLow, e.range.logLow);
            EXPECT_EQ (e.range.curveLogHigh, e.range.logHigh);
            expectCurvesFor (e.range.logLow, e.range.logHigh);
        }
        else
        {
            // After a skipped update the stored edges must stay where the curves were computed. If
            // they followed each small move, a slow glide would never add up to the threshold and
            // the curves would stay stale.
            EXPECT_EQ (e.range.curveLogLow, low0);
            EXPECT_EQ (e.range.curveLogHigh, high0);
            expectCurvesFor (low0, high0);
        }
    }

    // The low band covers all of its bins, not only those below its limit.
    PreparedEngine low (13, 48000.0, 2);
    low.engine.range.logLow = std::log2 (200.0f);
    low.engine.range.logHigh = std::log2 (2000.0f);
    low.engine.updateRangeCurves();
    // Bin 4096 is 24 kHz, far beyond this band's limit of 171 at 48 kHz, yet its curve must be
    // filled.
    EXPECT_EQ (low.engine.range.highPane[4096], 1.0f);
    // 1000 * 8192 / 48000 = 170.67 rounds to bin 171, about 1002 Hz. It lies well inside 200..2000
    // Hz, so the curve is exactly 1 there.
    EXPECT_EQ (low.engine.range.inRange[(size_t) std::lround (1000.0 * 8192 / 48000.0)], 1.0f);
}
