// The first half of a frame: the per-frame constants, the forward analysis
// of every channel (magnitudes, local means, energies), the published band
// levels, the onset detector, the modulation fields, the pool ripples and the
// slow time bases, and the published field curve.

#include "SpectralEngine.h"
#include "VectorClones.h"

#include "BinHelpers.h"
#include "FastMath.h"
#include "Tone.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    // The first k in from..to-1 for which `holds` is true, for a predicate
    // that is false up to some bin and true from it on; `to` if none.
    template <typename Predicate>
    int firstBinWhere (int from, int to, Predicate&& holds) noexcept
    {
        while (from < to)
        {
            const int mid = from + (to - from) / 2;
            if (holds (mid))
                to = mid;
            else
                from = mid + 1;
        }
        return from;
    }

    constexpr int toneHaze = (int) Tone::haze, tonePrism = (int) Tone::prism, tonePool = (int) Tone::pool;

    // Gaussian weights over the four field layers centred on `peak`, scaled
    // to unit energy so that the blend keeps the field's spread whatever the mix.
    void layerWeights (std::array<float, 4>& w, float peak, float width) noexcept
    {
        float energy = 0.0f;
        for (int m = 0; m < 4; ++m)
        {
            const float u = (float) m - peak;
            w[(size_t) m] = std::exp (-(u * u) / width);
            energy += w[(size_t) m] * w[(size_t) m];
        }
        const float norm = std::sqrt (energy);
        for (auto& x : w)
            x /= norm;
    }

    float wrapUnit (float p) noexcept { return p - std::floor (p); }
}

//==============================================================================
void SpectralEngine::computeFrameContext (int m)
{
    auto& f = frame;
    f.numChannels = m;
    f.tone = (int) toneFromIndex (current.tone);
    f.keyOn = keyFade > 0.0f;

    f.H = current.heat;
    f.d = current.density;
    // Key mode holds the movement at a medium speed and grain.
    f.D = f.keyOn ? 0.5f : f.d;
    f.L = smoothstep (0.55f, 1.0f, f.H);
    f.Sd = (1.0f - 0.3f * f.L) * f.H;
    f.R = 0.35f + 2.4f * f.D * std::sqrt (f.D);
    f.dt = (float) hopSize / (float) sampleRate;
    f.binHz = sampleRate / (double) fftSize;

    // Finer layers take over as the density grows.
    layerWeights (f.fieldWeights, 3.0f * f.D, 0.9f);
    layerWeights (f.coarseFieldWeights, 1.5f * f.D, 0.7f);

    f.fillJitter = 0.15f + 0.5f * smoothstep (0.6f, 1.0f, f.D);

    switch (f.tone)
    {
        case tonePrism: f.glideCoefficient = 1.0f - std::exp (-f.dt / 0.025f); break;
        case tonePool:  f.glideCoefficient = 1.0f; break;   // pool glides on a spring
        default:        f.glideCoefficient = 1.0f - std::exp (-f.dt / 0.12f); break;
    }
    f.pitchSmoothing = 1.0f - std::exp (-4.0f * f.dt);

    f.chorusAmount = f.tone == toneHaze ? std::min (2.5f * f.H, 1.0f) * 0.45f + 0.15f * f.L : 0.0f;
    f.chorusDepth = 10.0f * f.H + 4.0f + 6.0f * f.L;

    // The harmony voices follow the smoothed density even in key mode.
    f.thirdLevel = f.keyOn ? smoothstep (0.55f, 1.0f, f.d) * 0.24f * keyFade : 0.0f;
    f.fifthLevel = f.keyOn ? smoothstep (0.12f, 0.6f, f.d) * 0.3f * keyFade : 0.0f;
    f.harmonyOn = std::max (f.thirdLevel, f.fifthLevel) > 0.0f;

    f.ownedBinExponent = std::max (1.1f * keyFade, 0.0f);
    f.poolSwell = 0.75f * f.D + 0.25f;
    f.poolDip = 1.0f - 0.6f * f.D;
    f.ceilingFactor = std::pow (10.0f, 0.325f);

    f.inputEnergy = 0.0f;
    f.P = 0.0f;
    f.Pu = 0.0f;
    f.outputEnergy = 0.0f;
    f.wetProminent = 0.0f;
    f.wetOther = 0.0f;
    f.mutePanes = false;
}

//==============================================================================
void SpectralEngine::analyseChannels (int m)
{
    // Energy of the newest hop, before the frames move on.
    float E = 0.0f;
    for (int c = 0; c < m; ++c)
    {
        const float* x = channels[(size_t) c].inputFrame.data();
        for (int j = fftSize - hopSize; j < fftSize; ++j)
            E += x[j] * x[j];
    }
    frame.inputEnergy = E;

    if (isLowBand && m == 2)
    {
        analysePackedPair();
        for (int c = 0; c < 2; ++c)
        {
            measureMagnitudes (c);
            shiftInputFrame (c);
        }
    }
    else
    {
        for (int c = 0; c < m; ++c)
        {
            analyseChannelReal (c);
            measureMagnitudes (c);
            shiftInputFrame (c);
        }
    }

    publishInputAnalysis (m);
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::measureMagnitudes, (int c), (c))
{
    auto& ch = channels[(size_t) c];
    const auto& X = analysis.spectrum[(size_t) c];
    float* __restrict mag = ch.analysis.magnitude.data();
    float* __restrict sum = ch.analysis.magnitudeSum.data();

    const Complex* __restrict bins = X.data();
    for (int k = 0; k < magnitudeBins; ++k)
        mag[k] = magnitudeOf (bins[k]);
    sum[0] = 0.0f;
    for (int k = 0; k < magnitudeBins; ++k)
        sum[k + 1] = sum[k] + mag[k];

    // Energies over every bin; the share this engine keeps only where the
    // crossover weights apply.
    float P = 0.0f, Pu = 0.0f;
    if (frame.weightedByCrossover)
    {
        // The low band's share is 0 from outputBins on.
        for (int k = 0; k < outputBins; ++k)
        {
            const float e = std::norm (X[(size_t) k]);
            const float u = share.upperWeight[(size_t) k];
            P += e;
            Pu += e * u * u;
        }
        for (int k = outputBins; k < numBins; ++k)
            P += std::norm (X[(size_t) k]);
    }
    else
    {
        for (int k = 0; k < numBins; ++k)
            P += std::norm (X[(size_t) k]);
    }
    frame.P += P;
    frame.Pu += Pu;

    // Local mean over a window of about ±8 % of the bin plus 2 bins, from the
    // prefix sums.
    float* mean = ch.analysis.meanMagnitude.data();
    for (int k = 1; k < binLimit; ++k)
    {
        const int half = k / 12 + 2;
        const int lo = std::max (0, k - half);
        const int hi = std::min (numBins - 1, k + half);
        mean[k] = (sum[hi + 1] - sum[lo]) / (float) (hi - lo + 1);
    }
}

void SpectralEngine::publishInputAnalysis (int m)
{
    auto& f = frame;

    // The input energy this engine stands for: the full band counts only what
    // it keeps while the low band is in force; the low band always counts its share.
    if (f.weightedByCrossover)
        f.inputEnergy = f.P > 1e-20f ? f.inputEnergy * f.Pu / f.P : 0.0f;

    levelMatch.inputEnergyRing[(size_t) levelMatch.inputEnergyIndex] = f.inputEnergy;
    levelMatch.inputEnergyIndex = (levelMatch.inputEnergyIndex + 1) % 4;

    // -55 dB reads 0, -15 dB reads 1.
    const float meanPower = f.P / (float) (m * fftSize);
    analysis.inputLevel = clamp01 ((10.0f * std::log10 (meanPower + 1e-12f) + 55.0f) / 40.0f);

    if (isLowBand)
        return;

    // Mean bin power of each band, scaled by 1/512² so that a full-scale sine
    // reads about 0 dB, tilted by 3 dB per octave. The channels are summed
    // per channel first, so two identical channels read exactly as one.
    for (int j = 0; j < numBands; ++j)
    {
        const int lo = tables.bandLow[(size_t) j], hi = tables.bandHigh[(size_t) j];
        float power = 0.0f;
        for (int c = 0; c < m; ++c)
        {
            const auto& X = analysis.spectrum[(size_t) c];
            float channelPower = 0.0f;
            for (int k = lo; k < hi; ++k)
                channelPower += std::norm (X[(size_t) k]);
            power += channelPower;
        }
        const float meanBin = power / (float) (m * (hi - lo));
        bandLevels[(size_t) j].store (10.0f * std::log10 (meanBin * 0x1.0p-18f + 1e-12f) + tables.bandTilt[(size_t) j]);
    }
}

//==============================================================================
LUMETH_VECTOR_LOOP (void, SpectralEngine::detectOnset, (int m), (m))
{
    // Positive spectral flux relative to the frame's total magnitude.
    const float* __restrict left = channels[0].analysis.magnitude.data();
    const float* __restrict right = channels[1].analysis.magnitude.data();
    float* __restrict previous = analysis.previousMagnitudeSum.data();
    float flux = 0.0f, total = 0.0f;
    for (int k = 4; k < binLimit; ++k)
    {
        const float s = m == 2 ? 0.0f + left[k] + right[k] : (m == 1 ? 0.0f + left[k] : 0.0f);
        flux += std::max (0.0f, s - previous[k]);
        total += s;
        previous[k] = s;
    }

    analysis.onset = clamp01 ((flux / (total + 1e-9f) - 0.12f) * 4.0f);
    analysis.onsetHold = std::max (analysis.onset, 0.62f * analysis.onsetHold);
}

void SpectralEngine::advanceFields (int m)
{
    const auto& f = frame;
    const float* fine = f.fieldWeights.data();
    const float* coarse = f.coarseFieldWeights.data();

    // The fields are read only below binLimit: the low band renders only
    // those of its bins.
    const int rendered = isLowBand ? binLimit : numBins;

    modulation.sharedField.advance (f.dt, f.R);
    modulation.sharedField.render (tables.fieldTables.data(), fine, modulation.sharedFieldBins, rendered);

    // The seed field moves with the tone: steady in haze, slower and coarser
    // in prism (quickening with the input level), slowest in pool.
    float seedRate = f.R;
    const float* seedWeights = fine;
    if (f.tone == tonePrism)
    {
        seedRate = 0.45f * f.R * (1.0f + 0.6f * analysis.inputLevel);
        seedWeights = coarse;
    }
    else if (f.tone == tonePool)
    {
        seedRate = 0.3f * f.R;
    }

    for (int c = 0; c < m; ++c)
    {
        auto& own = modulation.channelField[(size_t) c];
        auto& seed = modulation.seedField[(size_t) c];
        own.advance (f.dt, f.R);
        seed.advance (f.dt, seedRate);
        own.render (tables.fieldTables.data(), fine, modulation.channelFieldBins[(size_t) c], rendered);
        seed.render (tables.fieldTables.data(), seedWeights, modulation.seedFieldBins[(size_t) c], rendered);
    }

    modulation.spreadField.advance (f.dt, 0.5f * f.R);
    modulation.spreadField.render (tables.fieldTables.data(), coarse, modulation.spreadFieldBins, rendered);
}

int SpectralEngine::rippleCount (float density) noexcept
{
    // Three ripples at density 0, six at 1; held to the ripple arrays, so a
    // density outside 0..1 handed to the engine directly stays inside them.
    const float n = std::round (3.0f * density) + 3.0f;
    return n >= (float) numRipples ? numRipples : n > 0.0f ? (int) n : 0;
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::updateRipples, (), ())
{
    std::fill (modulation.rippleSum.begin(), modulation.rippleSum.end(), 0.0f);
    if (frame.tone != tonePool)
        return;

    const auto& f = frame;
    const int count = rippleCount (f.D);
    const float width = (1.0f - f.D) * 0.012f + 0.011f;

    for (int i = 0; i < count; ++i)
    {
        const float p = wrapUnit (modulation.ripplePhase[(size_t) i] + f.dt * modulation.rippleSpeed[(size_t) i] * f.R);
        modulation.ripplePhase[(size_t) i] = p;

        // Each ripple travels between 0.18 and 0.96 of the axis and back.
        const float centre = 0.18f + 0.78f * std::abs (2.0f * p - 1.0f);
        const float* __restrict lambda = tables.logPosition.data();
        float* __restrict sum = modulation.rippleSum.data();

        // The bell is cut off at four widths either side. logPosition rises
        // with the bin, so the bins inside are one run, found by bisection;
        // the others would add 0.
        const auto offset = [&] (int k) { return (lambda[k] - centre) / width; };
        const int from = firstBinWhere (1, binLimit, [&] (int k) { return offset (k) > -4.0f; });
        const int to = firstBinWhere (from, binLimit, [&] (int k) { return ! (offset (k) < 4.0f); });
        for (int k = from; k < to; ++k)
        {
            const float u = (lambda[k] - centre) / width;
            sum[k] += std::abs (u) < 4.0f ? fast::exp (-0.5f * u * u) : 0.0f;
        }
    }
}

void SpectralEngine::advanceTimeBases()
{
    const auto& f = frame;

    modulation.lfoPhase1 = wrapUnit (modulation.lfoPhase1 + f.dt * 0.12f * f.R);
    modulation.lfoPhase2 = wrapUnit (modulation.lfoPhase2 + f.dt * 0.04f * f.R);

    // A new transient only once the last one has mostly died away.
    if (analysis.onset > 0.6f && modulation.transientEnvelope < 0.35f)
    {
        modulation.transientEnvelope = 1.0f;
        modulation.transientTime = 0.0f;
    }
    modulation.transientEnvelope *= std::exp (-f.dt / 0.35f);
    modulation.transientTime += f.dt;

    modulation.chorusTime += (0.45f * f.R + 0.25f) * f.dt;
    if (modulation.chorusTime > 1000.0f)
        modulation.chorusTime -= 1000.0f;
}

void SpectralEngine::publishFieldCurve()
{
    if (isLowBand)
        return;

    // Channel 0's texture field at 96 points from 30 Hz to 19 kHz.
    const float binHz = (float) frame.binHz;
    for (int s = 0; s < fieldCurvePoints; ++s)
    {
        const float bin = (float) axisLowHz * std::pow (axisRatio, (float) s / 95.0f) / binHz;
        const int i = bin < 1.0f ? 1 : bin >= 1023.0f ? 1023 : (int) bin;
        fieldCurve[(size_t) s].store (synthesis.channel0Texture[(size_t) i]);
    }
}

} // namespace lumeth::dsp
