#pragma once

// A prepared engine whose key-fitting stage is driven by hand: the tests
// write the analysis (magnitudes, true frequencies, texture, range) of a
// channel and the frame's quantities themselves, then run fitKeys.

#include "KeyTracker.h"
#include "SpectralEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumeth::dsp::keyfittest
{

enum Tone { haze = 0, prism = 1, pool = 2 };

struct KeyFitBench
{
    explicit KeyFitBench (int order = 11, double rate = 48000.0, int tone = haze, bool key = true)
        : engine (order)
    {
        engine.target.key = key;
        engine.target.tone = tone;
        engine.prepare (rate, 2, &tracker);
        std::fill (engine.range.inRange.begin(), engine.range.inRange.end(), 1.0f);
        setFrame (0.0f, 0.0f);
        setMask (0xAB5);
        for (int c = 0; c < 2; ++c)
            clear (c);
    }

    // The frame's quantities as the frame start computes them for the
    // engine's tone, with the given harmony levels in place of its own.
    void setFrame (float thirdLevel, float fifthLevel)
    {
        engine.computeFrameContext (2);
        auto& f = engine.frame;
        f.thirdLevel = thirdLevel;
        f.fifthLevel = fifthLevel;
        f.harmonyOn = std::max (thirdLevel, fifthLevel) > 0.0f;
    }

    // The key in force, with the fit mapping of an empty chroma (every run of
    // out-of-key classes goes up whole).
    void setMask (KeyMask mask)
    {
        engine.current.mask = mask;
        tracker.update (0.0f, mask, 0, -1, false);
    }

    double binOf (double hz) const { return hz / engine.frame.binHz; }

    void clear (int c)
    {
        auto& ch = engine.channels[(size_t) c];
        std::fill (ch.analysis.magnitude.begin(), ch.analysis.magnitude.end(), 0.0f);
        for (int k = 0; k < engine.numBins; ++k)
            ch.analysis.trueFrequency[(size_t) k] = (float) k;
    }

    // A partial at hz: its nearest bin at full amplitude, the two neighbours
    // at 0.3 of it, all three measuring the partial's true frequency.
    void addPartial (int c, double hz, float amplitude)
    {
        auto& ch = engine.channels[(size_t) c];
        const double position = binOf (hz);
        const int k = (int) std::lround (position);
        for (int j = k - 1; j <= k + 1; ++j)
        {
            if (j < 1 || j >= engine.numBins)
                continue;
            ch.analysis.magnitude[(size_t) j] += amplitude * (j == k ? 1.0f : 0.3f);
            ch.analysis.trueFrequency[(size_t) j] = (float) position;
        }
    }

    // The local mean the analysis computes from the magnitudes.
    void finish (int c)
    {
        auto& ch = engine.channels[(size_t) c];
        ch.analysis.magnitudeSum[0] = 0.0f;
        for (int k = 0; k < engine.numBins; ++k)
            ch.analysis.magnitudeSum[(size_t) k + 1] = ch.analysis.magnitudeSum[(size_t) k] + ch.analysis.magnitude[(size_t) k];
        for (int k = 1; k < engine.binLimit; ++k)
        {
            const int lo = std::max (0, k - (k / 12 + 2));
            const int hi = std::min (engine.numBins - 1, k + k / 12 + 2);
            ch.analysis.meanMagnitude[(size_t) k] = (ch.analysis.magnitudeSum[(size_t) hi + 1] - ch.analysis.magnitudeSum[(size_t) lo])
                                           / (float) (hi - lo + 1);
        }
    }

    // One frame of the stage on channel c with the analysis as it stands.
    void fit (int c = 0)
    {
        finish (c);
        engine.fitKeys (c);
    }

    int peakBin (double hz) const { return (int) std::lround (binOf (hz)); }

    KeyTracker tracker;
    SpectralEngine engine;
};

} // namespace lumeth::dsp::keyfittest
