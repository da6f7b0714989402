#pragma once

// Helpers for the unit tests of the texture, tone-law and shimmer stages:
// each test fills the frame quantities and the stage inputs of a prepared
// engine itself and calls the stages directly.

#include "EngineTestSupport.h"

#include "BinHelpers.h"

#include <cmath>
#include <complex>
#include <cstdint>

namespace lumeth::dsp::stagetest
{

using Complex = SpectralEngine::Complex;

constexpr int haze = 0, prism = 1, pool = 2;

// The frame quantities of a settled heat and density, from the engine's
// frame start: key fully on or off, the given tone.
inline void setFrame (SpectralEngine& e, float heat, float density, int tone, int numChannels,
                      bool keyOn = false)
{
    e.current.heat = heat;
    e.current.density = density;
    e.current.tone = tone;
    e.current.key = keyOn;
    e.keyFade = keyOn ? 1.0f : 0.0f;
    e.frame = FrameContext {};
    e.computeFrameContext (numChannels);
}

// Deterministic values in [-1, 1).
struct Noise
{
    std::uint32_t x = 0x2545F491u;

    float next() noexcept
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (float) (x >> 8) / 8388608.0f - 1.0f;
    }

    Complex nextComplex() noexcept { return { next(), next() }; }
};

// Zeroes one channel's synthesis inputs for a placement test: no owners,
// no shifts, phases at 0.
inline void clearPlacementInputs (SpectralEngine& e, int c)
{
    std::fill (e.analysis.spectrum[(size_t) c].begin(), e.analysis.spectrum[(size_t) c].end(), Complex {});
    std::fill (e.keyFit.owner.begin(), e.keyFit.owner.end(), -1);
    std::fill (e.keyFit.shiftBins.begin(), e.keyFit.shiftBins.end(), 0.0f);
    e.keyFit.peaks.clear();
}

// The magnitude of every measured bin, as the analysis leaves it.
inline void measureMagnitudes (SpectralEngine& e, int c)
{
    auto& ch = e.channels[(size_t) c];
    for (int k = 0; k < e.magnitudeBins; ++k)
        ch.analysis.magnitude[(size_t) k] = std::abs (e.analysis.spectrum[(size_t) c][(size_t) k]);
}

} // namespace lumeth::dsp::stagetest
