#pragma once

#include <array>
#include <cstdint>

namespace lumeth
{

// The 124 BPM test loop of demo mode: kick, a five-voice sawtooth pad, an
// off-beat hat and a snare on every second beat. Its time, phases and noise
// run on across re-preparations; only the sample rate follows the host.
class DemoLoop
{
public:
    static constexpr double beat = 60.0 / 124.0;

    // Writes the loop into every channel, replacing what was there.
    void render (float* const* channels, int numChannels, int numSamples);

    double demoSampleRate = 48000.0;
    double demoTime = 0.0;
    double kickPhase = 0.0;
    std::array<double, 5> padPhases {};
    float padLevel = 0.0f;
    std::uint64_t demoNoise = 7;

private:
    float nextNoise();
};

} // namespace lumeth
