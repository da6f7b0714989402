/*
 * Lets the partials held in three borrowed per-bin vectors fade, spread upward and sound in a
 * complex spectrum. decay touches the magnitudes alone, while climbOctaves and seed both write
 * through holdAt, where the louder partial wins the bin. Only addTo moves the phases, so a partial
 * that takes over a bin carries on from the phase already there.
 */
#include "ShimmerBuffer.h"
#include "VectorClones.h"

#include "BinHelpers.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

ShimmerBuffer::ShimmerBuffer (std::vector<float>& m, std::vector<float>& f, std::vector<float>& p,
                              int binLimit) noexcept
    : magnitude (m), frequency (f), phase (p),
      limit (std::clamp (binLimit, 0, (int) std::min ({ m.size(), f.size(), p.size() })))
{
}

// Inline: the octave climb calls it for every bin.
inline void ShimmerBuffer::holdAt (float position, float level) noexcept
{
    // Nearest bin, halves away from zero, kept inside 1..limit-1 before any
    // conversion to int.
    if (! (position >= 0.5f && position < (float) limit - 0.5f))
        return;

    const size_t j = (size_t) std::lround (position);
    // A tie keeps the partial already there, and a level that is not a number fails the test.
    if (level > magnitude[j])
    {
        magnitude[j] = level;
        // The exact position is kept: 200.6 is stored at bin 201, but its phase turns at the rate
        // of 200.6.
        frequency[j] = position;
    }
}

LUMETH_VECTOR_LOOP (void, ShimmerBuffer::decay, (float dt, float tau), (dt, tau), noexcept)
{
    const float rho = std::exp (-dt / std::max (tau, 0.01f));
    for (auto& m : magnitude)
        m *= rho;
}

void ShimmerBuffer::climbOctaves (float feedback) noexcept
{
    for (int i = limit - 1; i >= 1; --i)
    {
        const float level = feedback * magnitude[(size_t) i];
        if (level < 1e-9f)
            continue;
        // A partial at bin 100 writes near bin 200, which this walk has already passed, so bin 400
        // has to wait for the next call.
        holdAt (2.0f * frequency[(size_t) i], level);
    }
}

void ShimmerBuffer::seed (float f, float level, float octaveGain, float twelfthGain) noexcept
{
    holdAt (2.0f * f, level * octaveGain);
    holdAt (3.0f * f, level * twelfthGain);
}

LUMETH_VECTOR_LOOP (void, ShimmerBuffer::addTo, (std::vector<std::complex<float>>& out, const std::vector<float>& reference,
                                                 const std::vector<float>* shiftRatio, float phaseStep),
                    (out, reference, shiftRatio, phaseStep), noexcept)
{
    int n = std::min ({ limit, (int) out.size(), (int) reference.size() });
    if (shiftRatio != nullptr)
        n = std::min (n, (int) shiftRatio->size());

    float* __restrict ph = phase.data();
    const float* __restrict freq = frequency.data();
    const float* __restrict mag = magnitude.data();
    const float* __restrict ref = reference.data();
    const float* __restrict shift = shiftRatio != nullptr ? shiftRatio->data() : nullptr;
    // std::complex<float> is laid out as real then imaginary, so bin i sits at floats 2i and 2i +
    // 1.
    float* __restrict o = reinterpret_cast<float*> (out.data());

    // Every bin in one branch-free pass; a bin below the floor adds zero.
    const auto addBin = [&] (int i, float ratio)
    {
        const float turned = wrapPhase (ph[i] + freq[i] * phaseStep * ratio);
        // Without the reset to 0, one infinite or undefined step would stay in the running phase
        // for good.
        const float p = std::isfinite (turned) ? turned : 0.0f;
        ph[i] = p;

        // With a reference of 0.5, a stored magnitude of 0.9 sounds at 0.6.
        const float m = std::min (mag[i], 1.2f * ref[i]);
        float s, c;
        fast::sinCos (p, s, c);
        const bool audible = m > 1e-9f;
        o[2 * i] += audible ? m * c : 0.0f;
        o[2 * i + 1] += audible ? m * s : 0.0f;
    };

    if (shift != nullptr)
        for (int i = 1; i < n; ++i)
            addBin (i, 1.0f + shift[i]);
    else
        for (int i = 1; i < n; ++i)
            addBin (i, 1.0f);
}

} // namespace lumeth::dsp
