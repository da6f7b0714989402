#pragma once

#include "KeyMapping.h"
#include "ParamSnapshot.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumeth::dsp
{

// A prominent low note that the low-band engine fitted in its latest frame,
// handed to the full-band engine so that the harmonics of that note, which
// the full band sees, move together with it.
struct LowFundamental
{
    float frequency = 0.0f;          // Hz
    float snapCents = 0.0f;          // whole-semitone key move, scaled by the key fade
    float glideCents = 0.0f;         // glide position after the low band's step
    float magnitude = 0.0f;          // low-band magnitude / 2048
    std::int32_t snapSemitones = 0;  // target note minus nominal note
    float keyDetune = 0.0f;          // limited texture detune at the destination
};

// A fundamental found by the low-band tracker feed, offered to the full-band
// feed so that it can reject the harmonics of low notes.
struct LowPeak
{
    float frequency = 0.0f;          // Hz
    float magnitude = 0.0f;          // low-band magnitude / 2048
};

// Correlation of a chroma with the profile of one of the 24 keys (0..11 major
// on that tonic, 12..23 minor on tonic key - 12), in -1..1.
float keyCorrelation (const Chroma& chroma, KeyIndex key) noexcept;

// Key tracker shared by both spectral engines.
//
// It listens to the spectral peaks of the input, keeps a decaying profile of
// the energy per pitch class (the chroma, time constant 8 s), estimates how
// far the input is tuned away from A440 equal temperament, decides which of
// the 24 major and minor keys the input is in, and keeps the pitch-class
// mapping of the key mode ("fit" or "move") up to date.
//
// One instance lives in Core; both engines hold a pointer to it. Everything
// here runs on the audio thread, one engine after the other, so nothing is
// synchronised. Nothing allocates, locks or calls the system: all storage is
// fixed-size and part of the object.
//
// Per full-band frame (hop 512):
//   1. each engine picks a channel's peaks and calls its feed for that channel
//      (feedFullBand in every full-band frame, key mode or not; feedLowBand in
//      every low-band frame while the low band runs, hop 2048);
//   2. after all channels the full-band engine calls update() once.
//
// Plain record: the fields are public so the engines can read them directly
// (tuningOffset, lowFundamentals, lowKeyFade ...). Write them only as
// documented here.
class KeyTracker
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int maxLowFundamentals = 32;
    static constexpr int maxLowPeaks = 16;

    // Values of `mappedFor` that are not a KeyIndex.
    static constexpr int mappedNothing = -2;
    static constexpr int mappedFit = -3;

    KeyTracker() { reset(); }

    // Back to "no key detected, no candidate, no mapping built": clears the
    // chroma, tuning sums, timers, key, candidate, mapping and the list counts
    // (their contents and moveMode stay). Allocation-free; Core calls it from
    // prepare and on the audio thread at every key-mode switch.
    void reset();

    // Adds one peak: `midiPitch` as a real MIDI number (69 = A440), `weight`
    // its energy. Called by the feeds below; non-finite values are ignored.
    void accumulate (float midiPitch, float weight);

    // Once per full-band frame, after every channel was fed, by the full-band
    // engine: dt = 512 / sample rate; mask and root of the engine's current
    // (smoothed) settings (mask never 0); sourceKey and move from its target
    // snapshot (sourceKey 0..23 forces the key, anything else detects).
    // Decides key and tuning, decays the evidence, keeps `mapping` current.
    void update (float dt, KeyMask mask, int root, int sourceKey, bool move);

    // The in-key note for an integer MIDI note under the mapping in force.
    // Read by the key fitting of both engines after update() has run.
    int mapNote (int note) const noexcept
    {
        return note + mapping[(std::size_t) pitchClassOf (note)];
    }

    // Full-band engine (FFT 2048), for channel `channelIndex` (0 or 1) right
    // after that channel's peaks were picked, in every frame:
    //   peaks, numPeaks  the channel's peak bins, ascending;
    //   magnitude, meanMagnitude, trueFrequency  the channel's per-bin arrays
    //                    (true frequency in bins), each numBins long;
    //   maxPeakMagnitude the largest magnitude among the peaks (0 if none);
    //   binHz            sample rate / 2048;
    //   lowBandFade      this tracker's lowKeyFade as read at the start of
    //                    the frame. While it is above 0 the low band covers
    //                    the notes below 610 Hz: only peaks from 610 Hz feed
    //                    the chroma, and the channel's lowPeaks are used to
    //                    reject harmonics of low notes.
    void feedFullBand (const int* peaks, int numPeaks,
                       const float* magnitude, const float* meanMagnitude,
                       const float* trueFrequency, int numBins,
                       float maxPeakMagnitude, float binHz,
                       int channelIndex, float lowBandFade);

    // Low-band engine (FFT 8192), for channel `channelIndex` right after that
    // channel's peaks were picked, in every low-band frame while it runs.
    // Same arguments as above with binHz = sample rate / 8192 and magnitudes
    // on the low band's scale. Feeds the notes of 35..610 Hz and publishes the
    // fundamentals it found as the channel's lowPeaks (count 0 without peaks),
    // which the full-band feeds of the following frames read.
    void feedLowBand (const int* peaks, int numPeaks,
                      const float* magnitude, const float* meanMagnitude,
                      const float* trueFrequency, int numBins,
                      float maxPeakMagnitude, float binHz,
                      int channelIndex);

    // Low-band key fitting: start the channel's lowFundamentals afresh at the
    // beginning of its stage, then add each handed-over note. add returns
    // false (and drops the note) once 32 are listed. The full-band key fitting
    // reads lowFundamentals[ch][0 .. lowFundamentalCount[ch]-1].
    void clearLowFundamentals (int channelIndex) noexcept;
    bool addLowFundamental (int channelIndex, const LowFundamental& note) noexcept;

    Chroma chroma {};                 // decaying energy per pitch class, relative to tuningOffset
    float tuningCos = 0.0f;           // weighted sum of cos(2 pi frac(pitch))
    float tuningSin = 0.0f;           // weighted sum of sin(2 pi frac(pitch))
    float tuningWeight = 0.0f;        // sum of the weights of the two sums
    float tuningOffset = 0.0f;        // semitones above A440 tuning, -0.4 .. 0.4
    float elapsed = 0.0f;             // seconds of updates that received energy
    float switchTimer = 0.0f;         // seconds the candidate has beaten the key
    float pendingEnergy = 0.0f;       // weight fed since the last update
    KeyIndex key = noKey;             // detected key
    KeyIndex candidate = noKey;       // key challenging `key`
    PitchMapping mapping {};          // semitone offset per pitch class, in force
    KeyMask mappedMask = 0;           // mask `mapping` was built for
    int mappedRoot = -1;              // root `mapping` was built for
    int mappedFor = mappedNothing;    // mappedFit, mappedNothing, or the KeyIndex of a move mapping

    std::array<std::array<LowFundamental, maxLowFundamentals>, maxChannels> lowFundamentals {};
    std::array<int, maxChannels> lowFundamentalCount {};
    std::array<std::array<LowPeak, maxLowPeaks>, maxChannels> lowPeaks {};
    std::array<int, maxChannels> lowPeakCount {};

    // Share of the crossover region that the low-band engine currently covers
    // (0 while it idles). Written by the low band, read by the full band on the
    // same (audio) thread.
    float lowKeyFade = 0.0f;

    bool moveMode = false;            // the mapping in force is "move" (else "fit")
    float fitTimer = 0.0f;            // seconds since the fit mapping was last judged

private:
    void decideKey (float dt);
    void updateTuning();
    void keepFitMapping (float dt, KeyMask mask, int root);
    void keepMoveMapping (KeyMask mask, int root);
};

} // namespace lumeth::dsp
