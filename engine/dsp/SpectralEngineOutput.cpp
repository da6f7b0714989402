// The last stage of a frame: the share of each bin this engine keeps, the
// wet level match, the dry/wet mix with transient ducking, the mute panes,
// the inverse transform with overlap-add, and the output level match.

#include "SpectralEngine.h"
#include "VectorClones.h"

#include "BinHelpers.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{
    // Smoothing of the level matches per frame; the low band's four times
    // longer hop takes four full-band steps in one.
    struct LevelSmoothing { float wetGain, energy, outputGain; };
    constexpr LevelSmoothing fullBandSmoothing { 0.3f, 0.12f, 0.2f };
    constexpr LevelSmoothing lowBandSmoothing { 0.76f, 0.4f, 0.59f };
}

//==============================================================================
LUMETH_VECTOR_LOOP (void, SpectralEngine::computeOwnerWeights, (int c), (c))
{
    if (! frame.weightedByCrossover)
        return;

    // A moved bin is shared between the engines by the frequency of its owner
    // peak, so a partial and its skirt stay in one engine.
    const float kL = frame.kL;
    float* w = share.ownerWeight[(size_t) c].data();
    for (int k = 0; k < outputBins; ++k)
    {
        const int o = keyFit.owner[(size_t) k];
        const int q = o >= 0 && o < numBins ? o : k;
        const float lowShare = kL * tables.crossover[(size_t) q];
        w[k] = isLowBand ? lowShare : 1.0f - lowShare;
    }
}

LUMETH_VECTOR_LOOP (void, SpectralEngine::measureOutputEnergy, (int c), (c))
{
    const auto& S = synthesis.outSpectrum[(size_t) c];
    float e = 0.0f;

    if (frame.weightedByCrossover)
    {
        const float* w = share.ownerWeight[(size_t) c].data();
        for (int k = 0; k < outputBins; ++k)
            e += std::norm (S[(size_t) k]) * w[k] * w[k];
    }
    else
    {
        for (int k = 0; k < outputBins; ++k)
            e += std::norm (S[(size_t) k]);
    }

    frame.outputEnergy += e;
}

//==============================================================================
void SpectralEngine::outputStage (int m)
{
    auto& f = frame;
    const auto& smoothing = isLowBand ? lowBandSmoothing : fullBandSmoothing;

    // Bring the wet part to the energy of the input it replaces, within ±12 dB.
    const float Ein = f.weightedByCrossover ? f.Pu : f.P;
    const float match = f.outputEnergy > 1e-12f
                            ? std::clamp (std::sqrt (Ein / f.outputEnergy), 0.25f, 4.0f)
                            : 1.0f;
    levelMatch.wetGain += (match - levelMatch.wetGain) * smoothing.wetGain;

    // Outside key mode a heat below 0.125 fades the wet part out; in key mode
    // it is always full. Transients duck the wet part, except (in key mode)
    // in the bins of prominent moved partials.
    const float V = std::max (clamp01 (8.0f * f.H), keyFade) * current.mix;
    f.wetProminent = (1.0f - (1.0f - keyFade) * 0.85f * analysis.onsetHold) * V;
    f.wetOther = (1.0f - 0.85f * analysis.onsetHold) * V;
    f.mutePanes = keyFade > 0.0f && (muteLowFade > 1e-4f || muteHighFade > 1e-4f);

    if (isLowBand && m == 2)
    {
        // Both channels go through one packed inverse, which always runs.
        for (int c = 0; c < 2; ++c)
        {
            shiftOutputAccumulator (c);
            mixChannel (c, synthesis.outSpectrum[(size_t) c].data());
        }
        resynthesisePackedPair();
    }
    else
    {
        // std::complex<float> is layout-compatible with a pair of floats, so
        // the mix goes straight into the transform buffer.
        auto* bins = reinterpret_cast<Complex*> (scratch.fftBuffer.data());
        for (int c = 0; c < m; ++c)
        {
            shiftOutputAccumulator (c);
            if (mixChannel (c, bins))
                resynthesiseChannelReal (c);
        }
    }

    updateOutputGain (m);
}

LUMETH_VECTOR_LOOP (bool, SpectralEngine::mixChannel, (int c, Complex* mixed), (c, mixed), noexcept)
{
    const auto& f = frame;
    const auto& X = analysis.spectrum[(size_t) c];
    const auto& S = synthesis.outSpectrum[(size_t) c];
    const float* prominence = keyFit.ownerProminent[(size_t) c].data();
    const float* ownerShare = share.ownerWeight[(size_t) c].data();
    const float Wk = f.wetProminent, Wo = f.wetOther;
    // Without a wet part the synthesis spectrum is not read at all: the dry
    // path is then exactly the analysis spectrum.
    const bool wetSilent = Wk == 0.0f && Wo == 0.0f;
    const bool keyOn = keyFade > 0.0f;
    bool anyNonZero = false;

    for (int k = 0; k < outputBins; ++k)
    {
        // Outside key mode every bin is ducked alike (Wk equals Wo then).
        const float x = keyOn && ! (prominence[k] > 0.5f) ? Wo : Wk;

        float wet = x * levelMatch.wetGain;
        float dry = 1.0f - x;
        if (f.weightedByCrossover)
        {
            wet *= ownerShare[k];
            dry *= share.upperWeight[(size_t) k];
        }

        Complex y = X[(size_t) k] * dry;
        if (! wetSilent)
            y = S[(size_t) k] * wet + y;

        // A muted pane is silent, dry and wet alike.
        if (f.mutePanes)
            y *= std::max (0.0f, 1.0f - (range.highPane[(size_t) k] * muteHighFade
                                         + range.lowPane[(size_t) k] * muteLowFade) * keyFade);

        mixed[k] = y;
        anyNonZero = anyNonZero || y.real() != 0.0f || y.imag() != 0.0f;
    }
    std::fill (mixed + outputBins, mixed + numBins, Complex {});

    return anyNonZero;
}

void SpectralEngine::updateOutputGain (int m)
{
    // No wet part: the output is the input, at unity gain.
    if (frame.wetProminent < 1e-4f)
    {
        levelMatch.outputGain = 1.0f;
        return;
    }

    const auto& smoothing = isLowBand ? lowBandSmoothing : fullBandSmoothing;

    // Energy of the samples that the next hop plays, against the input energy
    // of the hop they were made from (written three frames earlier).
    float Eo = 0.0f;
    for (int c = 0; c < m; ++c)
    {
        const float* acc = channels[(size_t) c].outputAccumulator.data();
        for (int j = 0; j < hopSize; ++j)
            Eo += acc[j] * acc[j];
    }

    levelMatch.inputEnergySmooth += (levelMatch.inputEnergyRing[(size_t) levelMatch.inputEnergyIndex] - levelMatch.inputEnergySmooth) * smoothing.energy;
    levelMatch.outputEnergySmooth += (Eo - levelMatch.outputEnergySmooth) * smoothing.energy;

    float t = levelMatch.outputGain;
    if (levelMatch.outputEnergySmooth > 1e-12f && levelMatch.inputEnergySmooth > 1e-10f)
        t = std::sqrt (levelMatch.inputEnergySmooth / levelMatch.outputEnergySmooth);
    t = std::clamp (t, 0.5f, 2.5f);
    levelMatch.outputGain += (t - levelMatch.outputGain) * smoothing.outputGain;
}

} // namespace lumeth::dsp
