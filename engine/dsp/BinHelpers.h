#pragma once

#include <complex>
#include <vector>

namespace lumeth::dsp
{

// (3 - 2t) t² with t = x held to 0..1: the soft edge used throughout the
// engine. A value that is not a number reads as 0.
float smoothstep (float x) noexcept;

// smoothstep of (x - edge0) / (edge1 - edge0).
float smoothstep (float edge0, float edge1, float x) noexcept;

// A phase brought into [-pi, pi).
float wrapPhase (float x) noexcept;

// Adds value at a fractional bin position, shared linearly between the two
// neighbouring bins. Writes bins 1..binLimit-1 only; positions below 1, at or
// above binLimit - 1, or not finite are ignored.
void splatLinear (std::vector<std::complex<float>>& spectrum, float position,
                  std::complex<float> value, int binLimit) noexcept;

// Adds value to the nearest bin (halves away from zero). Writes bins
// 1..binLimit-2 only; other positions and non-finite ones are ignored.
void splatNearest (std::vector<std::complex<float>>& spectrum, float position,
                   std::complex<float> value, int binLimit) noexcept;

// The nearest-bin splat while the key mode is fading in or on (keyFadeActive,
// i.e. keyFade > 0) and the caller allows it; the linear splat otherwise.
void splat (std::vector<std::complex<float>>& spectrum, float position, std::complex<float> value,
            bool nearestAllowed, int binLimit, bool keyFadeActive) noexcept;

// The three soft range curves for range edges at log2 frequencies logLow and
// logHigh (Hz): each edge fades over a third of an octave centred on it.
// Bin k lies at sampleRate * k / fftSize Hz; every bin of the three vectors is
// written (the shortest of them sets the count).
void computeRangeCurves (double sampleRate, int fftSize, float logLow, float logHigh,
                         std::vector<float>& inRange, std::vector<float>& lowPane,
                         std::vector<float>& highPane) noexcept;

} // namespace lumeth::dsp
