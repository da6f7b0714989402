#include "KeyTracker.h"

#include "DspConstants.h"
#include "KeyProfiles.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

namespace
{

    // One (frequency, magnitude) entry of a feed's harmonic list.
    struct ListedPeak
    {
        float frequency;
        float magnitude;
    };

    constexpr int harmonicListSize = 48;

    // What differs between the scans of the two engines.
    struct ScanRules
    {
        int alwaysProminentBelowBin; // the local mean is not meaningful this low
        float skipBelowHz;
        float stopAboveHz;
        float accumulateFromHz;
        float weightScale;           // magnitude to chroma weight
    };

    // Walks a channel's peaks in ascending order, rejects weak, non-prominent
    // and harmonic ones, lists the fundamentals and feeds the chroma. The
    // first `numCopied` list entries came from the low band and are matched
    // with a wider tolerance (a coarser estimate of a lower note). Returns the
    // list length.
    int scanPeaks (KeyTracker& tracker, const ScanRules& rules,
                   std::array<ListedPeak, harmonicListSize>& list, int numCopied,
                   const int* peaks, int numPeaks,
                   const float* magnitude, const float* meanMagnitude,
                   const float* trueFrequency, int numBins,
                   float maxPeakMagnitude, float binHz)
    {
        int listLength = numCopied;
        if (peaks == nullptr || magnitude == nullptr || meanMagnitude == nullptr
            || trueFrequency == nullptr)
            return listLength;

        const float a = maxPeakMagnitude;

        for (int p = 0; p < numPeaks; ++p)
        {
            const int bin = peaks[p];
            if (bin < 0 || bin >= numBins)
                continue;

            const float m = magnitude[bin];
            if (m < 0.03f * a)
                continue;

            const bool prominent = bin < rules.alwaysProminentBelowBin
                                   || m > 2.0f * meanMagnitude[bin];
            if (! prominent)
                continue;

            const float f = binHz * trueFrequency[bin];
            if (! (f >= rules.skipBelowHz)) // also skips a non-finite estimate
                continue;
            if (f > rules.stopAboveHz)
                break;

            bool harmonic = false;
            for (int j = 0; j < listLength && ! harmonic; ++j)
            {
                const float ratio = f / list[(size_t) j].frequency;
                const float h = std::round (ratio);
                const float tolerance = j < numCopied ? 0.012f : 0.006f;
                harmonic = h >= 2.0f && h <= 10.0f
                           && list[(size_t) j].magnitude >= 0.05f * m
                           && std::abs (ratio / h - 1.0f) < tolerance;
            }
            if (harmonic)
                continue;

            if (listLength < harmonicListSize && m > 0.05f * a)
                list[(size_t) listLength++] = { f, m };

            if (f >= rules.accumulateFromHz)
                tracker.accumulate (12.0f * std::log2 (f / 440.0f) + 69.0f, m * rules.weightScale);
        }

        return listLength;
    }

    bool validChannel (int channelIndex) noexcept
    {
        return channelIndex >= 0 && channelIndex < KeyTracker::maxChannels;
    }
}

float keyCorrelation (const Chroma& chroma, KeyIndex key) noexcept
{
    const auto& profile = (key >= 0 && key < 12) ? majorKeyProfile : minorKeyProfile;
    const int tonic = pitchClassOf (key);

    float chromaMean = 0.0f;
    float profileMean = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        chromaMean += chroma[(size_t) i];
        profileMean += profile[(size_t) i];
    }
    chromaMean /= 12.0f;
    profileMean /= 12.0f;

    float xy = 0.0f, xx = 0.0f, yy = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        const float x = chroma[(size_t) pitchClassOf (tonic + i)] - chromaMean;
        const float y = profile[(size_t) i] - profileMean;
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    return xy / std::sqrt (xx * yy + 1e-20f);
}

void KeyTracker::reset()
{
    chroma.fill (0.0f);
    tuningCos = 0.0f;
    tuningSin = 0.0f;
    tuningWeight = 0.0f;
    tuningOffset = 0.0f;
    elapsed = 0.0f;
    switchTimer = 0.0f;
    pendingEnergy = 0.0f;
    key = noKey;
    candidate = noKey;
    mapping.fill (0);
    mappedMask = 0;
    mappedRoot = -1;
    mappedFor = mappedNothing;
    lowFundamentalCount.fill (0);
    lowPeakCount.fill (0);
    lowKeyFade = 0.0f;
    fitTimer = 0.0f;
}

void KeyTracker::accumulate (float midiPitch, float weight)
{
    // One bad value would stay in the decaying sums for good.
    if (! std::isfinite (midiPitch) || ! std::isfinite (weight))
        return;

    // The class is counted relative to the input's own tuning, so a slightly
    // sharp or flat recording still lands on its notes.
    const long nearest = std::lround (midiPitch - tuningOffset);
    int c = (int) (nearest % 12);
    if (c < 0)
        c += 12;
    chroma[(size_t) c] += weight;

    // The tuning estimate uses the raw pitch: its fraction, as an angle,
    // averaged over all peaks.
    const float angle = twoPi * (midiPitch - std::floor (midiPitch));
    tuningCos += weight * std::cos (angle);
    tuningSin += weight * std::sin (angle);
    tuningWeight += weight;

    pendingEnergy += weight;
}

void KeyTracker::update (float dt, KeyMask mask, int root, int sourceKey, bool move)
{
    if (! (dt >= 0.0f) || ! std::isfinite (dt))
        dt = 0.0f;

    if (move != moveMode)
    {
        moveMode = move;
        mappedFor = mappedNothing;
    }

    // The young-key rules count only time in which sound arrived.
    if (pendingEnergy > 1e-6f)
        elapsed += dt;
    pendingEnergy = 0.0f;

    float chromaSum = 0.0f;
    for (float c : chroma)
        chromaSum += c;

    if (chromaSum > 1e-6f) // silence changes neither key nor tuning
    {
        decideKey (dt);
        updateTuning();
    }

    const float decay = std::exp (-dt / 8.0f);
    for (float& c : chroma)
        c *= decay;
    tuningCos *= decay;
    tuningSin *= decay;
    tuningWeight *= decay;

    if (sourceKey >= 0 && sourceKey < numKeys)
        key = sourceKey;

    if (moveMode)
        keepMoveMapping (mask, root);
    else
        keepFitMapping (dt, mask, root);
}

void KeyTracker::decideKey (float dt)
{
    std::array<float, numKeys> correlation {};
    KeyIndex best = noKey;
    float bestCorrelation = -2.0f;
    for (int k = 0; k < numKeys; ++k)
    {
        correlation[(size_t) k] = keyCorrelation (chroma, k);
        if (correlation[(size_t) k] > bestCorrelation) // ties keep the lower index
        {
            bestCorrelation = correlation[(size_t) k];
            best = k;
        }
    }
    if (best < 0)
        return;

    const bool young = elapsed < 3.0f;

    if (key < 0 || key >= numKeys || elapsed < 0.5f)
    {
        // The first half second follows the evidence at once.
        key = best;
        candidate = noKey;
        switchTimer = 0.0f;
        return;
    }

    if (best == key)
    {
        candidate = noKey;
        switchTimer = 0.0f;
        return;
    }

    // A challenger must win by the margin in every update for longer than the
    // hold time; one update without that restarts its count.
    const float margin = young ? 0.02f : 0.1f;
    const float hold = young ? 0.3f : 2.5f;

    if (bestCorrelation > correlation[(size_t) key] + margin)
    {
        if (candidate != best)
        {
            candidate = best;
            switchTimer = 0.0f;
        }
        switchTimer += dt;
        if (switchTimer > hold)
        {
            key = best;
            candidate = noKey;
            switchTimer = 0.0f;
        }
    }
    else
    {
        candidate = noKey;
        switchTimer = 0.0f;
    }
}

void KeyTracker::updateTuning()
{
    // Only a clear common fraction moves the estimate; spread-out fractions
    // (e.g. two tones half a semitone apart) leave the last confident value.
    const float resultant = std::sqrt (tuningCos * tuningCos + tuningSin * tuningSin);
    if (tuningWeight > 1e-6f && resultant > 0.4f * tuningWeight)
        tuningOffset = std::clamp (std::atan2 (tuningSin, tuningCos) / twoPi, -0.4f, 0.4f);
}

void KeyTracker::keepFitMapping (float dt, KeyMask mask, int root)
{
    fitTimer += dt;

    if (mask != mappedMask || mappedFor != mappedFit)
    {
        mapping = fitMapping (chroma, mask);
        mappedMask = mask;
        mappedRoot = root;
        mappedFor = mappedFit;
        fitTimer = 0.0f;
        return;
    }

    if (fitTimer > 0.25f)
    {
        fitTimer = 0.0f;
        const PitchMapping candidateMapping = fitMapping (chroma, mask);
        // Once the sound is established, out-of-key notes change direction
        // only for a clearly better split, so they do not flip back and forth.
        const float threshold = elapsed < 1.0f ? 1e-4f : 0.06f;
        if (candidateMapping != mapping
            && fitCost (chroma, candidateMapping, mask) < fitCost (chroma, mapping, mask) - threshold)
            mapping = candidateMapping;
    }
}

void KeyTracker::keepMoveMapping (KeyMask mask, int root)
{
    if (mask != mappedMask || root != mappedRoot || key != mappedFor)
    {
        mappedFor = key;
        mappedMask = mask;
        mappedRoot = root;
        mapping = moveMapping (key, mask, root);
    }
}

void KeyTracker::feedFullBand (const int* peaks, int numPeaks,
                               const float* magnitude, const float* meanMagnitude,
                               const float* trueFrequency, int numBins,
                               float maxPeakMagnitude, float binHz,
                               int channelIndex, float lowBandFade)
{
    if (! validChannel (channelIndex))
        return;

    const bool lowBandActive = lowBandFade > 0.0f;
    const float floorHz = lowBandActive ? crossoverHighHz : 80.0f;

    // While the low band runs it hears the low notes better; its fundamentals
    // start the list (back on the full band's magnitude scale) so that their
    // harmonics up here are not counted as notes of their own.
    std::array<ListedPeak, harmonicListSize> list {};
    int numCopied = 0;
    if (lowBandActive)
    {
        const auto& source = lowPeaks[(size_t) channelIndex];
        numCopied = std::clamp (lowPeakCount[(size_t) channelIndex], 0, maxLowPeaks);
        for (int j = 0; j < numCopied; ++j)
            list[(size_t) j] = { source[(size_t) j].frequency, source[(size_t) j].magnitude * 512.0f };
    }

    const ScanRules rules { 12, floorHz * 0.5f, 5000.0f, floorHz, 1.0f / 512.0f };
    scanPeaks (*this, rules, list, numCopied, peaks, numPeaks, magnitude, meanMagnitude,
               trueFrequency, numBins, maxPeakMagnitude, binHz);
}

void KeyTracker::feedLowBand (const int* peaks, int numPeaks,
                              const float* magnitude, const float* meanMagnitude,
                              const float* trueFrequency, int numBins,
                              float maxPeakMagnitude, float binHz,
                              int channelIndex)
{
    if (! validChannel (channelIndex))
        return;

    std::array<ListedPeak, harmonicListSize> list {};
    const ScanRules rules { 4, 17.5f, crossoverHighHz, 35.0f, 4.0f / 2048.0f };
    const int listLength = scanPeaks (*this, rules, list, 0, peaks, numPeaks, magnitude,
                                      meanMagnitude, trueFrequency, numBins,
                                      maxPeakMagnitude, binHz);

    const int count = std::min (listLength, maxLowPeaks);
    auto& target = lowPeaks[(size_t) channelIndex];
    for (int j = 0; j < count; ++j)
        target[(size_t) j] = { list[(size_t) j].frequency, list[(size_t) j].magnitude / 2048.0f };
    lowPeakCount[(size_t) channelIndex] = count;
}

void KeyTracker::clearLowFundamentals (int channelIndex) noexcept
{
    if (validChannel (channelIndex))
        lowFundamentalCount[(size_t) channelIndex] = 0;
}

bool KeyTracker::addLowFundamental (int channelIndex, const LowFundamental& note) noexcept
{
    if (! validChannel (channelIndex))
        return false;

    int& count = lowFundamentalCount[(size_t) channelIndex];
    if (count < 0 || count >= maxLowFundamentals)
        return false;

    lowFundamentals[(size_t) channelIndex][(size_t) count++] = note;
    return true;
}

} // namespace lumeth::dsp
