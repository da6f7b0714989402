#include "Signals.h"

#include <cmath>
#include <random>

namespace lumeth::test
{

Signal impulse (int length, int at, float amplitude)
{
    Signal s ((size_t) length, 0.0f);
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
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

Stereo run (LumethProcessor& p, const Stereo& input, int blockSize,
            const std::function<void (int)>& onBlock)
{
    const int channels = (int) input.size();
    const int length = (int) input[0].size();
    Stereo out ((size_t) channels, Signal ((size_t) length));

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        buffer.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);
        if (onBlock)
            onBlock (start);
        p.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n,
                       out[(size_t) c].begin() + start);
    }
    return out;
}

std::unique_ptr<LumethProcessor> makePrepared (double sampleRate, int channels, int maxBlock)
{
    auto p = std::make_unique<LumethProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    p->setBusesLayout (layout);
    p->setRateAndBufferSizeDetails (sampleRate, maxBlock);
    p->prepareToPlay (sampleRate, maxBlock);
    return p;
}

} // namespace lumeth::test
