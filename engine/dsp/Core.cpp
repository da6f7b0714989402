#include "Core.h"

#include <algorithm>

namespace lumeth::dsp
{

namespace
{
    // Runs `run (chunk, length)` over the block in runs of at most
    // Core::chunkSize samples, chunk pointing into the callers' channels.
    template <typename Run>
    void forEachChunk (float* const* channels, int used, int numSamples, Run&& run)
    {
        float* chunk[2] = {};
        for (int start = 0; start < numSamples; start += Core::chunkSize)
        {
            const int len = std::min (Core::chunkSize, numSamples - start);
            for (int c = 0; c < used; ++c)
                chunk[c] = channels[c] + start;
            run (static_cast<float* const*> (chunk), len);
        }
    }
}

Core::Core()
    : bandLevels (&fullBand.bandLevels),
      fieldCurve (&fullBand.fieldCurve)
{
    tracker.reset();
}

void Core::prepare (double rate, int channelCount)
{
    sampleRate = rate;
    numChannels = std::clamp (channelCount, 1, 2);

    tracker.reset();
    fullBand.prepare (rate, channelCount, &tracker);
    lowBand.prepare (rate, channelCount, &tracker);

    for (int c = 0; c < 2; ++c)
    {
        preDelay[(size_t) c].assign ((size_t) preRingSize, 0.0f);
        postDelay[(size_t) c].assign ((size_t) postRingSize, 0.0f);
        scratch[(size_t) c].assign ((size_t) chunkSize, 0.0f);
    }

    restartRings();
    switchState = SwitchState::idle;
    justPrepared = true;
    keyActive = false;
    switchGain = 1.0f;
    silenceLeft = 0;
}

void Core::prepare (double rate, int channelCount, const ParamSnapshot& start)
{
    fullBand.setParameters (start);
    lowBand.setParameters (start);
    prepare (rate, channelCount);
    setParameters (start);
}

void Core::setParameters (const ParamSnapshot& snapshot)
{
    latest = snapshot;
    parameterHistory.record (keySamples, snapshot);
    fullBand.setParameters (snapshot);
    lowBand.setParameters (snapshot);
    keyRequested = snapshot.key;
    if (justPrepared)
        keyActive = snapshot.key;
}

void Core::process (float* const* channels, int channelCount, int numSamples)
{
    justPrepared = false;

    // Nothing was ever prepared: there is no storage to run through.
    if (preDelay[0].empty())
        return;

    const int used = std::min (numChannels, channelCount);
    if (used <= 0 || numSamples <= 0)
        return;

    if (keyActive != keyRequested && switchState == SwitchState::idle)
        switchState = SwitchState::fadeOut;

    if (switchState == SwitchState::idle)
    {
        runPath (channels, used, numSamples);
        return;
    }

    forEachChunk (channels, used, numSamples, [&] (float* const* chunk, int len)
    {
        runPath (chunk, used, len);

        for (int i = 0; i < len; ++i)
        {
            stepSwitch();
            for (int c = 0; c < used; ++c)
                chunk[c][i] *= switchGain;
        }
    });
}

void Core::runPath (float* const* channels, int used, int numSamples)
{
    if (keyActive)
    {
        processKeyMode (channels, used, numSamples);
        return;
    }

    forEachChunk (channels, used, numSamples, [&] (float* const* chunk, int len)
    {
        fullBand.pushSamples (chunk, used, len);
    });
}

void Core::processKeyMode (float* const* channels, int used, int numSamples)
{
    forEachChunk (channels, used, numSamples, [&] (float* const* chunk, int len)
    {
        // A low-band frame ends a piece: the full band's frames before it in
        // the chunk run first, those after it see what it published.
        float* piece[2] = {};
        for (int done = 0; done < len;)
        {
            const int n = std::min (len - done, lowBand.samplesToNextFrame());
            for (int c = 0; c < used; ++c)
                piece[c] = chunk[c] + done;
            processKeyPiece (piece, used, n);
            done += n;
        }
    });
}

void Core::processKeyPiece (float* const* piece, int used, int len)
{
    float* low[2] = {};
    for (int c = 0; c < used; ++c)
    {
        low[c] = scratch[(size_t) c].data();
        std::copy (piece[c], piece[c] + len, low[c]);
    }

    for (int c = 0; c < used; ++c)
    {
        float* ring = preDelay[(size_t) c].data();
        for (int j = 0, p = preIndex; j < len; ++j, p = (p + 1 == preRingSize ? 0 : p + 1))
            std::swap (piece[c][j], ring[p]);
    }

    // Until the full band starts, its output is silence, as an engine's
    // first output is anyway.
    const int waiting = std::min (len, fullBandWait);
    fullBandWait -= waiting;
    float* started[2] = {};
    for (int c = 0; c < used; ++c)
    {
        std::fill (piece[c], piece[c] + waiting, 0.0f);
        started[c] = piece[c] + waiting;
    }
    if (waiting < len)
        pushFullBand (started, used, len - waiting, keySamples + waiting);

    // The low band on the undelayed input. Its frame, if the piece ends one,
    // publishes the crossover fade that the full band's next frames read.
    lowBand.pushSamples (low, used, len);

    for (int c = 0; c < used; ++c)
    {
        float* ring = postDelay[(size_t) c].data();
        for (int j = 0, p = postIndex; j < len; ++j, p = (p + 1 == postRingSize ? 0 : p + 1))
        {
            const float delayed = ring[p];
            ring[p] = piece[c][j];
            piece[c][j] = low[c][j] + delayed;
        }
    }

    preIndex = (preIndex + len) % preRingSize;
    postIndex = (postIndex + len) % postRingSize;
    keySamples += len;
}

void Core::pushFullBand (float* const* samples, int used, int numSamples, std::int64_t firstSample)
{
    // Each frame reads the parameters as they were fullBandLag samples
    // before it, when it would have run without the lag.
    float* run[2] = {};
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (numSamples - done, fullBand.samplesToNextFrame());
        const bool frameEnds = n == fullBand.samplesToNextFrame();
        if (frameEnds)
            fullBand.setParameters (parameterHistory.at (firstSample + done + n - 1 - fullBandLag));

        for (int c = 0; c < used; ++c)
            run[c] = samples[c] + done;
        fullBand.pushSamples (run, used, n);

        if (frameEnds)
            fullBand.setParameters (latest);
        done += n;
    }
}

void Core::stepSwitch()
{
    switch (switchState)
    {
        case SwitchState::idle:
            break;

        case SwitchState::fadeOut:
            // 256 steps of 1/256 take the gain from 1 to exactly 0, and the last of them triggers
            // the path change.
            switchGain -= 1.0f / (float) fadeOutSamples;
            if (switchGain <= 0.0f)
                switchPaths();
            break;

        case SwitchState::silence:
            if (--silenceLeft <= 0)
            {
                switchState = SwitchState::fadeIn;
                // Steps again at once so that this sample already gets the first fade-in gain,
                // 1/1024, rather than one more zero.
                stepSwitch();
            }
            break;

        case SwitchState::fadeIn:
            switchGain += 1.0f / (float) fadeInSamples;
            if (switchGain >= 1.0f)
            {
                switchGain = 1.0f;
                switchState = SwitchState::idle;
            }
            break;
    }
}

// The end of a fade-out: the output is silent, so the new path starts from a
// clean state. Runs on the audio thread; the re-preparation reuses storage.
void Core::switchPaths()
{
    switchGain = 0.0f;
    keyActive = keyRequested;
    tracker.reset();
    fullBand.prepare (sampleRate, numChannels, &tracker);
    lowBand.prepare (sampleRate, numChannels, &tracker);
    for (int c = 0; c < 2; ++c)
    {
        std::fill (preDelay[(size_t) c].begin(), preDelay[(size_t) c].end(), 0.0f);
        std::fill (postDelay[(size_t) c].begin(), postDelay[(size_t) c].end(), 0.0f);
    }
    restartRings();
    switchState = SwitchState::silence;
    silenceLeft = keyActive ? silenceEnteringKey : silenceLeavingKey;
}

void Core::restartRings()
{
    preIndex = 0;
    postIndex = 0;
    fullBandWait = fullBandLag;
    keySamples = 0;
    parameterHistory.restart (latest);
}

} // namespace lumeth::dsp
