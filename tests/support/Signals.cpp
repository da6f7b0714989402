/*
 * Makes repeatable input signals, plays them through a LumethProcessor in blocks as a host would,
 * and measures the frequency or level of a result. Signals pass through runWithMidi, which run
 * wraps for callers that send no MIDI. Neither of them prepares the processor, so prepareToPlay
 * has to come first; makePrepared does that, while makeWithChannels stops after the bus layout.
 * Both measuring functions rest on the same windowed FFT.
 */
#include "Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <random>

namespace lumeth::test
{

Signal impulse (int length, int at, float amplitude)
{
    Signal s ((size_t) length, 0.0f);
    // A position outside the signal yields silence.
    if (at >= 0 && at < length)
        s[(size_t) at] = amplitude;
    return s;
}

Signal sine (int length, double frequency, double sampleRate, float amplitude)
{
    Signal s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * frequency * i / sampleRate);
    return s;
}

Signal impulseTrain (int length, int offset)
{
    Signal s ((size_t) length, 0.0f);
    // Signs alternate and sizes cycle through 1, 1/2 and 1/3: 0.8, -0.25, 0.267, -0.5, 0.4,
    // -0.167, then again from 0.8. The odd spacing moves each impulse within power-of-two blocks,
    // by 241 samples for blocks of 512. The offset must not be negative.
    for (int i = offset, k = 0; i < length; i += 1777, ++k)
        s[(size_t) i] = (k % 2 ? -0.5f : 0.8f) / (float) (1 + k % 3);
    return s;
}

Signal whiteNoise (int length, unsigned seed, float amplitude)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Signal s ((size_t) length);
    for (auto& v : s)
        v = dist (gen);
    return s;
}

void setParam (LumethProcessor& p, const char* id, float plainValue)
{
    auto* param = p.parameters.getParameter (id);
    // The host-facing setter takes 0..1, so the plain value is first mapped through the
    // parameter's own range.
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

Stereo run (LumethProcessor& p, const Stereo& input, int blockSize,
            const std::function<void (int)>& onBlock)
{
    return runWithMidi (p, input, blockSize, [&] (int start, juce::MidiBuffer&)
    {
        if (onBlock)
            onBlock (start);
    });
}

Stereo runWithMidi (LumethProcessor& p, const Stereo& input, int blockSize,
                    const std::function<void (int, juce::MidiBuffer&)>& onBlock)
{
    // The first channel sets the length for all, so the others must be at least as long. Output
    // keeps the input's timing; latency is not removed.
    const int channels = (int) input.size();
    const int length = (int) input[0].size();
    Stereo out ((size_t) channels, Signal ((size_t) length));

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        // The last block may be short: 60000 samples in blocks of 512 end with one of 96. The
        // final argument keeps the existing allocation.
        buffer.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);
        midi.clear();
        // Called before processing, so parameter changes and events apply to this very block.
        // Event positions count from the block's start.
        onBlock (start, midi);
        p.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                       out[(size_t) c].begin() + start);
    }
    return out;
}

namespace
{
    // Magnitudes of the Hann-windowed stretch, scaled so that a sine of
    // amplitude 1 on a bin reads 1.
    std::vector<float> windowedMagnitudes (const Signal& s, int start)
    {
        constexpr int order = 16;
        static_assert ((1 << order) == measureLength);
        juce::dsp::FFT fft (order);
        std::vector<float> data ((size_t) (2 * measureLength), 0.0f);
        for (int i = 0; i < measureLength; ++i)
        {
            const size_t j = (size_t) (start + i);
            const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / measureLength);
            // Past the end of the signal the window is filled with zeros.
            data[(size_t) i] = j < s.size() ? (float) (w * s[j]) : 0.0f;
        }
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        data.resize ((size_t) (measureLength / 2 + 1));
        for (auto& m : data)
            m *= 4.0f / (float) measureLength;
        return data;
    }
}

double peakFrequency (const Signal& s, int start, double sampleRate, double lowHz, double highHz)
{
    const auto m = windowedMagnitudes (s, start);
    const double binHz = sampleRate / measureLength;
    // Both limits leave a neighbour on each side of the best bin for the interpolation below.
    const int lo = std::max (1, (int) std::ceil (lowHz / binHz));
    const int hi = std::min ((int) m.size() - 2, (int) std::floor (highHz / binHz));
    int best = lo;
    for (int k = lo; k <= hi; ++k)
        if (m[(size_t) k] > m[(size_t) best])
            best = k;

    const double a = std::log (m[(size_t) best - 1] + 1e-30);
    const double b = std::log (m[(size_t) best] + 1e-30);
    const double c = std::log (m[(size_t) best + 1] + 1e-30);
    const double denominator = a - 2.0 * b + c;
    // Vertex of a parabola through the three log magnitudes, in bins: 0.5, 1 and 0.8 give about
    // +0.26. Equal values, as in silence, keep the bin centre.
    const double offset = denominator < 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return (best + offset) * binHz;
}

double levelDb (const Signal& s, int start, double sampleRate, double hz, double halfWidthHz)
{
    const auto m = windowedMagnitudes (s, start);
    const double binHz = sampleRate / measureLength;
    // Rounding outwards keeps the bins on both sides of hz even at zero width: 440 Hz at 48 kHz
    // lies at bin 600.75, so 600 and 601 are read.
    const int lo = std::max (0, (int) std::floor ((hz - halfWidthHz) / binHz));
    const int hi = std::min ((int) m.size() - 1, (int) std::ceil ((hz + halfWidthHz) / binHz));
    float best = 0.0f;
    for (int k = lo; k <= hi; ++k)
        best = std::max (best, m[(size_t) k]);
    // The small term makes silence read -600 dB instead of minus infinity.
    return 20.0 * std::log10 (best + 1e-30);
}

std::unique_ptr<LumethProcessor> makeWithChannels (int channels)
{
    auto p = std::make_unique<LumethProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    return p;
}

std::unique_ptr<LumethProcessor> makePrepared (double sampleRate, int channels, int maxBlock)
{
    // The bus layout has to be settled before prepareToPlay, which sizes the processor for it.
    auto p = makeWithChannels (channels);
    p->setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p->prepareToPlay (sampleRate, maxBlock);
    return p;
}

} // namespace lumeth::test
