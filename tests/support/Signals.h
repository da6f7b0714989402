#pragma once

#include "LumethProcessor.h"

#include <functional>
#include <memory>
#include <vector>

namespace lumeth::test
{

using Signal = std::vector<float>;
using Stereo = std::vector<Signal>;

Signal impulse (int length, int at, float amplitude = 1.0f);
Signal sine (int length, double frequency, double sampleRate, float amplitude = 1.0f);
Signal whiteNoise (int length, unsigned seed, float amplitude = 1.0f);
// A sparse train of impulses of changing sign and size from `offset`, one
// every 1777 samples, so any offset, gain or channel mix-up shows.
Signal impulseTrain (int length, int offset);

// Sets a parameter by id to a plain (denormalised) value, as a host would.
void setParam (LumethProcessor& p, const char* id, float plainValue);

// Runs the processor over the given channels in blocks of blockSize samples
// (the last one shorter) and returns the output. The processor must be
// prepared. onBlock, when given, runs before each block with its start sample.
Stereo run (LumethProcessor& p, const Stereo& input, int blockSize,
            const std::function<void (int)>& onBlock = {});

// As run, with onBlock filling each block's MIDI buffer (cleared before the
// call) given the block's start sample.
Stereo runWithMidi (LumethProcessor& p, const Stereo& input, int blockSize,
                    const std::function<void (int, juce::MidiBuffer&)>& onBlock);

// Spectral measurements over the 65536 samples of s from `start` (Hann
// window). peakFrequency: the frequency of the strongest component between
// lowHz and highHz, interpolated between bins (parabola through the log
// magnitudes). levelDb: the strongest bin within halfWidthHz of hz, in dB
// relative to a sine of amplitude 1.
constexpr int measureLength = 65536;
double peakFrequency (const Signal& s, int start, double sampleRate, double lowHz, double highHz);
double levelDb (const Signal& s, int start, double sampleRate, double hz, double halfWidthHz = 3.0);

// A processor with mono or stereo buses (channels 1 or 2), not prepared.
std::unique_ptr<LumethProcessor> makeWithChannels (int channels);

// A processor with the given channel count, prepared at the given rate.
std::unique_ptr<LumethProcessor> makePrepared (double sampleRate = 48000.0, int channels = 2,
                                               int maxBlock = 512);

} // namespace lumeth::test
