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

// The frame quantities of a settled heat and density, as the frame start
// derives them: key fully on or off, the given tone.
inline void setFrame (SpectralEngine& e, float heat, float density, int tone, int numChannels,
                      bool keyOn = false)
{
    auto& f = e.frame;
    f = FrameContext {};
    f.numChannels = numChannels;
    f.tone = tone;
    f.H = heat;
    f.d = density;
    f.D = keyOn ? 0.5f : density;
    f.L = smoothstep (0.55f, 1.0f, heat);
    f.Sd = (1.0f - 0.3f * f.L) * heat;
    f.R = 0.35f + 2.4f * f.D * std::sqrt (f.D);
    f.dt = (float) e.hopSize / (float) e.sampleRate;
    f.binHz = e.sampleRate / (double) e.fftSize;
    f.fillJitter = 0.15f + 0.5f * smoothstep (0.6f, 1.0f, f.D);
    f.chorusAmount = tone == haze ? std::min (2.5f * heat, 1.0f) * 0.45f + 0.15f * f.L : 0.0f;
    f.chorusDepth = 10.0f * heat + 4.0f + 6.0f * f.L;
    f.ownedBinExponent = keyOn ? 1.1f : 0.0f;
    f.poolSwell = 0.75f * f.D + 0.25f;
    f.poolDip = 1.0f - 0.6f * f.D;
    f.ceilingFactor = std::pow (10.0f, 0.325f);
    f.keyOn = keyOn;

    e.current.heat = heat;
    e.current.density = density;
    e.current.tone = tone;
    e.current.key = keyOn;
    e.keyFade = keyOn ? 1.0f : 0.0f;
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
    std::fill (e.spectrum[(size_t) c].begin(), e.spectrum[(size_t) c].end(), Complex {});
    std::fill (e.owner.begin(), e.owner.end(), -1);
    std::fill (e.shiftBins.begin(), e.shiftBins.end(), 0.0f);
    e.peaks.clear();
}

// The magnitude of every measured bin, as the analysis leaves it.
inline void measureMagnitudes (SpectralEngine& e, int c)
{
    auto& ch = e.channels[(size_t) c];
    for (int k = 0; k < e.magnitudeBins; ++k)
        ch.magnitude[(size_t) k] = std::abs (e.spectrum[(size_t) c][(size_t) k]);
}

} // namespace lumeth::dsp::stagetest
