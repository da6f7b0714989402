#pragma once

#include "KeyTracker.h"
#include "ParamSnapshot.h"
#include "SnapshotHistory.h"
#include "SpectralEngine.h"

#include <array>
#include <atomic>
#include <vector>

namespace lumeth::dsp
{

// The engine container: runs every block through the spectral engines in
// chunks of at most 512 samples and switches between the two paths.
//   key mode off: the full-band engine alone (2048 samples of delay);
//   key mode on:  the low-band engine on the input, plus the full-band engine
//                 between a 3328- and a 2816-sample ring, its frames half a
//                 hop after the low band's, summed (8192 on both paths).
// A change of key mode fades out, resets the engines, covers the new path's
// start-up with silence, then fades in.
class Core
{
public:
    enum class SwitchState { idle = 0, fadeOut = 1, silence = 2, fadeIn = 3 };

    static constexpr int chunkSize = 512;

    // Delay of each path: an engine delays by its frame length, and in key
    // mode the two rings bring the full band up to the low band's delay.
    static constexpr int latencyKeyOff = 1 << SpectralEngine::fullBandOrder;
    static constexpr int latencyKeyOn = 1 << SpectralEngine::lowBandOrder;

    // In key mode the full band's frames fall half a hop after the low
    // band's, so that no block has to carry both: the full band starts
    // fullBandLag samples after the low band and its input ring is that much
    // longer, its output ring that much shorter. Each frame sees the same
    // samples as without the lag, comes in the same order against the low
    // band's frames and reads the parameters that held fullBandLag samples
    // before it, when it would have run; the path's delay stays the low
    // band's.
    static constexpr int fullBandLag = (latencyKeyOff / 4) / 2;
    static constexpr int preRingSize = (latencyKeyOn - latencyKeyOff) / 2 + fullBandLag;
    static constexpr int postRingSize = (latencyKeyOn - latencyKeyOff) / 2 - fullBandLag;
    static_assert (preRingSize + latencyKeyOff + postRingSize == latencyKeyOn);
    static constexpr int latencyFor (bool key) noexcept { return key ? latencyKeyOn : latencyKeyOff; }

    static constexpr int fadeOutSamples = 256;
    static constexpr int fadeInSamples = 1024;
    static constexpr int silenceEnteringKey = 12288;
    static constexpr int silenceLeavingKey = 6144;

    Core();

    void prepare (double sampleRate, int numChannels);
    // As prepare, with both engines starting on `start` rather than gliding
    // to it from the snapshot they held before; the key mode is set from it
    // at once, as by the first setParameters after a prepare.
    void prepare (double sampleRate, int numChannels, const ParamSnapshot& start);
    void setParameters (const ParamSnapshot& snapshot);
    void process (float* const* channels, int numChannels, int numSamples);

    SpectralEngine fullBand { SpectralEngine::fullBandOrder };
    SpectralEngine lowBand { SpectralEngine::lowBandOrder };
    KeyTracker tracker;

    // Published analysis of the full-band engine; fixed for the container's life.
    const std::array<std::atomic<float>, 64>* const bandLevels;
    const std::array<std::atomic<float>, 96>* const fieldCurve;

    int numChannels = 2;
    int preIndex = 0;              // position in the input rings
    int postIndex = 0;             // position in the output rings
    int fullBandWait = fullBandLag;   // key mode: samples before the full band starts
    std::int64_t keySamples = 0;      // key mode: samples run since the rings restarted
    SwitchState switchState = SwitchState::idle;
    bool justPrepared = true;
    bool keyActive = false;
    bool keyRequested = false;
    float switchGain = 1.0f;
    int silenceLeft = 0;
    double sampleRate = 48000.0;

private:
    void processKeyMode (float* const* channels, int numUsed, int numSamples);
    void processKeyPiece (float* const* piece, int numUsed, int numSamples);
    void runPath (float* const* channels, int numUsed, int numSamples);
    void stepSwitch();
    void switchPaths();
    void restartRings();
    void pushFullBand (float* const* samples, int numUsed, int numSamples, std::int64_t firstSample);

    std::array<std::vector<float>, 2> preDelay;
    std::array<std::vector<float>, 2> postDelay;
    std::array<std::vector<float>, 2> scratch;

    // Key mode: the parameters of the latest blocks, by keySamples, for the
    // full band's frames; and the latest, which it holds between frames.
    SnapshotHistory parameterHistory;
    ParamSnapshot latest;
};

} // namespace lumeth::dsp
