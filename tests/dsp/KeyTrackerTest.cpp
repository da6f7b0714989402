/*
 * Exercises the key tracker one frame at a time, from the evidence it hears to the key, tuning and
 * mapping it derives. Evidence enters through accumulate() or the two band feeds, which add weight
 * to a twelve-class chroma and to the pending energy; update() then decays it, counts time if
 * there was energy, and brings key and mapping up to date. Order matters within a frame: evidence
 * goes in before the update, and the low band feeds before the full band, which uses the published
 * low peaks to reject partials. The key tests write the chroma directly to control correlations,
 * while the feed tests build small synthetic spectra.
 */
#include "KeyTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

using namespace lumeth::dsp;

namespace
{

// One frame is 512 samples at 48 kHz, about 10.67 ms; the timing tolerances below are given in
// these frames.
constexpr float frameDt = 512.0f / 48000.0f;
constexpr KeyMask cMajor = 0xAB5;

// Note number with A440 at 69 and fractions kept: 446 Hz gives about 69.234.
float pitchOf (float hz) { return 12.0f * std::log2 (hz / 440.0f) + 69.0f; }

float chromaSum (const KeyTracker& t)
{
    float s = 0.0f;
    for (float c : t.chroma)
        s += c;
    return s;
}

// Repeated classes add up. The classes must not be negative, because the remainder is used
// directly as an index.
Chroma chromaOf (std::initializer_list<int> classes)
{
    Chroma c {};
    for (int k : classes)
        c[(size_t) (k % 12)] += 1.0f;
    return c;
}

// Linear mix of two chromas. With 0.35 of a G triad in a C triad, G stays at 1, C and E drop to
// 0.65, and B and D get 0.35.
Chroma blend (const Chroma& a, const Chroma& b, float amountOfB)
{
    Chroma c {};
    for (size_t i = 0; i < 12; ++i)
        c[i] = (1.0f - amountOfB) * a[i] + amountOfB * b[i];
    return c;
}

// One frame in which the tracker "hears" exactly this chroma: it replaces the
// decayed evidence and counts as sound.
void hearFrame (KeyTracker& t, const Chroma& c)
{
    t.chroma = c;
    // The energy has to be set again for each frame: an update uses it up, and without it the
    // frame would count as silence and add no time.
    t.pendingEnergy = 1.0f;
    t.update (frameDt, cMajor, 0, noKey, false);
}

// Seconds of frames hearing `c`; returns the seconds until the key first
// became `watchKey` (or -1 if it never did).
float hearFor (KeyTracker& t, const Chroma& c, float seconds, KeyIndex watchKey = noKey)
{
    // Rounding up makes sure that at least the requested time is heard: 0.3 s is 28.125 frames, so
    // 29 are run.
    const int frames = (int) std::ceil (seconds / frameDt);
    for (int i = 1; i <= frames; ++i)
    {
        hearFrame (t, c);
        // Stops at the switch, so the tracker is left in the state of that very frame for the
        // checks that follow.
        if (watchKey != noKey && t.key == watchKey)
            return (float) i * frameDt;
    }
    return -1.0f;
}

// ---------------------------------------------------------------------------
// Key decision

TEST (KeyTrackerKey, SilenceDetectsNothingButKeepsTheMappingCurrent)
{
    for (bool move : { false, true })
    {
        KeyTracker t;
        // More than two seconds of updates without energy, long enough to pass the short hold of a
        // young tracker if silence were counted.
        for (int i = 0; i < 200; ++i)
            t.update (frameDt, cMajor, 9, noKey, move);

        EXPECT_EQ (t.key, noKey);
        EXPECT_EQ (t.candidate, noKey);
        EXPECT_FLOAT_EQ (chromaSum (t), 0.0f);
        EXPECT_FLOAT_EQ (t.elapsed, 0.0f);
        EXPECT_FLOAT_EQ (t.tuningOffset, 0.0f);
        EXPECT_EQ (t.mappedMask, cMajor);
        EXPECT_EQ (t.mappedRoot, 9);
        if (move)
        {
            // In move mode the mapping is recorded under the key, even when that is noKey. This
            // differs from mappedNothing, which means that no mapping has been built.
            EXPECT_EQ (t.mappedFor, noKey);
            EXPECT_EQ (t.mapping, moveMapping (noKey, cMajor, 9));
        }
        else
        {
            EXPECT_EQ (t.mappedFor, KeyTracker::mappedFit);
            EXPECT_EQ (t.mapping, fitMapping (Chroma {}, cMajor));
        }
    }
}

TEST (KeyTrackerKey, EvidenceDecaysWithEightSecondTimeConstant)
{
    KeyTracker t;
    t.accumulate (60.0f, 1.0f);
    t.update (frameDt, cMajor, 0, noKey, false);
    // The update decays what was accumulated just before it, so a weight of 1 has already lost one
    // frame's worth: exp(-0.01067 / 8) is about 0.9987.
    EXPECT_NEAR (t.chroma[0], std::exp (-frameDt / 8.0f), 1e-6f);
    EXPECT_NEAR (t.elapsed, frameDt, 1e-7f);

    // Further silent updates keep decaying but count no time.
    for (int i = 0; i < 99; ++i)
        t.update (frameDt, cMajor, 0, noKey, false);
    // After 100 updates in total, 1.067 s have passed and about 0.875 of the weight is left.
    EXPECT_NEAR (t.chroma[0], std::exp (-100.0f * frameDt / 8.0f), 1e-4f);
    EXPECT_NEAR (t.tuningWeight, std::exp (-100.0f * frameDt / 8.0f), 1e-4f);
    EXPECT_NEAR (t.elapsed, frameDt, 1e-7f);
}

struct TriadCase
{
    const char* name;
    std::vector<float> pitches;
    // Keys 0 to 11 are the major keys from C upward and 12 to 23 the minor ones, so A minor is 12
    // + 9 = 21.
    KeyIndex expected;
};

TEST (KeyTrackerKey, TriadIsAdoptedInTheFirstUpdateWithEnergy)
{
    const TriadCase cases[] = {
        { "C major", { 60, 64, 67 }, 0 },
        { "A minor", { 57, 60, 64 }, 21 },
        { "G major", { 67, 71, 74 }, 7 },
        { "D minor", { 62, 65, 69 }, 14 },
        { "F sharp major", { 66, 70, 73 }, 6 },
        { "B flat minor", { 58, 61, 65 }, 22 },
        // Every key correlates 0: the scan keeps the first, C major.
        { "all twelve classes alike", { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyTracker t;
        t.update (frameDt, cMajor, 0, noKey, false); // silence first: nothing
        ASSERT_EQ (t.key, noKey);

        for (float p : c.pitches)
            t.accumulate (p, 1.0f);
        // The first key needs neither lead nor hold: a single update with energy adopts the best
        // match.
        t.update (frameDt, cMajor, 0, noKey, false);
        EXPECT_EQ (t.key, c.expected);
    }
}

TEST (KeyTrackerKey, MajorTriadCorrelations)
{
    const Chroma triad = chromaOf ({ 0, 4, 7 });
    EXPECT_NEAR (keyCorrelation (triad, 0), 0.834f, 0.002f);
    // Index 16 is 12 + 4. The E minor triad shares E and G with this chord, and it trails C major
    // by only about 0.074.
    EXPECT_NEAR (keyCorrelation (triad, 16), 0.760f, 0.002f); // E minor, the runner-up
    for (int k = 1; k < 24; ++k)
        EXPECT_LT (keyCorrelation (triad, k), keyCorrelation (triad, 0)) << k;
    // A chroma without variation has no defined correlation; the result must be 0, since a NaN
    // would fail this comparison and spoil the scan over the keys.
    EXPECT_FLOAT_EQ (keyCorrelation (Chroma {}, 0), 0.0f);
}

struct ChallengeCase
{
    const char* name;
    float establishSeconds;   // of pure C major first
    Chroma challenge;
    KeyIndex challenger;
    float minWin, maxWin;     // design check: correlation lead of the challenger
    float challengeSeconds;
    float expectedSwitchAfter; // seconds of challenge, < 0 = never
};

// C major is settled first, then a blended chroma is held steady so that the challenger's lead
// stays constant. The tracker must wait out the hold if the lead clears the margin, and must never
// switch if it does not. Both limits depend on how much sound has been heard, which is why the
// settling time differs between the cases.
TEST (KeyTrackerKey, ChallengerNeedsMarginAndHold)
{
    const Chroma c = chromaOf ({ 0, 4, 7 });
    const Chroma g = chromaOf ({ 7, 11, 2 });
    const Chroma f = chromaOf ({ 5, 9, 0 });
    const Chroma am = chromaOf ({ 9, 0, 4 });

    const ChallengeCase cases[] = {
        // After 3 s of sound: margin 0.1, hold 2.5 s.
        { "settled, lead 0.07", 4.0f, blend (c, g, 0.35f), 7, 0.06f, 0.08f, 20.0f, -1.0f },
        { "settled, lead 0.076", 4.0f, blend (c, am, 0.70f), 21, 0.07f, 0.09f, 20.0f, -1.0f },
        { "settled, lead 0.105", 4.0f, blend (c, f, 0.80f), 5, 0.1f, 0.11f, 5.0f, 2.5f },
        { "settled, lead 0.13", 4.0f, blend (c, g, 0.40f), 7, 0.12f, 0.14f, 5.0f, 2.5f },
        // Before 3 s: margin 0.02, hold 0.3 s.
        { "young, lead 0.012", 0.6f, blend (c, f, 0.70f), 21, 0.005f, 0.02f, 2.0f, -1.0f },
        { "young, lead 0.036", 0.6f, blend (c, am, 0.65f), 21, 0.03f, 0.04f, 1.0f, 0.3f },
        { "still young at 2.2 s, lead 0.036", 2.2f, blend (c, am, 0.65f), 21, 0.03f, 0.04f, 0.6f, 0.3f },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // The lead is measured against C major, the standing key, because that is the key the
        // challenger has to beat.
        const float lead = keyCorrelation (k.challenge, k.challenger) - keyCorrelation (k.challenge, 0);
        // These two asserts pin the lead to the range in the case's name. If the key profiles
        // change, the test stops here instead of reporting a misleading switch time.
        ASSERT_GT (lead, k.minWin);
        ASSERT_LT (lead, k.maxWin);

        KeyTracker t;
        // 4 s takes the tracker past the 3 s limit. The young cases end before it even with the
        // challenge included: 2.2 s + 0.6 s = 2.8 s.
        hearFor (t, c, k.establishSeconds);
        ASSERT_EQ (t.key, 0);

        const float switchedAfter = hearFor (t, k.challenge, k.challengeSeconds, k.challenger);
        if (k.expectedSwitchAfter < 0.0f)
        {
            // A negative time means the challenger was not adopted in any frame of the challenge.
            EXPECT_LT (switchedAfter, 0.0f);
            EXPECT_EQ (t.key, 0);
        }
        else
        {
            // The switch may not come before the hold has run out, and may be at most two frames
            // late, since time advances in whole frames.
            EXPECT_GT (switchedAfter, k.expectedSwitchAfter);
            EXPECT_LE (switchedAfter, k.expectedSwitchAfter + 2.0f * frameDt);
            // Once adopted, the challenger is no longer a candidate, so a later challenge starts
            // from nothing.
            EXPECT_EQ (t.candidate, noKey);
        }
    }
}

TEST (KeyTrackerKey, OneLostUpdateRestartsTheHold)
{
    const Chroma c = chromaOf ({ 0, 4, 7 });
    const Chroma challenge = blend (c, chromaOf ({ 7, 11, 2 }), 0.40f); // G major leads by 0.13

    KeyTracker t;
    hearFor (t, c, 4.0f);
    // 2 s is short of the 2.5 s hold: the key has not changed yet, but G major is already waiting
    // as the candidate.
    ASSERT_LT (hearFor (t, challenge, 2.0f, 7), 0.0f);
    EXPECT_EQ (t.candidate, 7);

    hearFrame (t, c); // the challenger does not win this once
    EXPECT_EQ (t.candidate, noKey);

    // The hold must run its full length again. If the earlier 2 s still counted, the switch would
    // come after about 0.5 s.
    const float after = hearFor (t, challenge, 4.0f, 7);
    EXPECT_GT (after, 2.5f);
    EXPECT_LE (after, 2.5f + 2.0f * frameDt);
}

TEST (KeyTrackerKey, SourceKeyForcesTheKeyWhenValid)
{
    struct Case { int sourceKey; KeyIndex expected; };
    // Valid source keys are 0 to 23. Values outside that range, here -7 and 24, fall back to
    // detection, which finds C major from the triad played below.
    const Case cases[] = { { noKey, 0 }, { 5, 5 }, { 23, 23 }, { 0, 0 }, { 24, 0 }, { -7, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sourceKey);
        KeyTracker t;
        for (int i = 0; i < 10; ++i)
        {
            for (float p : { 60.0f, 64.0f, 67.0f })
                t.accumulate (p, 1.0f);
            t.update (frameDt, cMajor, 9, c.sourceKey, true);
        }
        EXPECT_EQ (t.key, c.expected);
        // The move mapping of the same update already follows the forced key.
        EXPECT_EQ (t.mappedFor, c.expected);
        EXPECT_EQ (t.mapping, moveMapping (c.expected, cMajor, 9));
    }
}

// ---------------------------------------------------------------------------
// Tuning

struct TuningCase
{
    // The two pitch lists are played one after the other on the same tracker, which lets a case
    // check what remains of an earlier tuning.
    const char* name;
    std::vector<float> before;  // pitches heard for 1 s first
    std::vector<float> pitches; // then these, for 5 s
    float expected;
    float tolerance;
};

// The deviation from the nearest semitone is averaged as an angle, with one semitone as a full
// turn. Fractions 0.1 and 0.6 point in opposite directions and cancel, which leaves the offset
// where it was. Fractions 0.0 and 0.4 are 144 degrees apart and keep only about 0.31 of their
// combined length, too little to move it. A clear direction is followed, but not beyond 0.4 either
// way.
TEST (KeyTrackerTuning, SteadyTonesDriveTheOffset)
{
    const float sharp = pitchOf (446.0f); // about +0.23 semitone
    const TuningCase cases[] = {
        { "446 Hz", {}, { sharp }, sharp - 69.0f, 1e-3f },
        { "chord at +0.23", {}, { sharp - 9.0f, sharp - 5.0f, sharp }, sharp - 69.0f, 1e-3f },
        { "0.45 sharp holds at 0.4", {}, { 60.45f }, 0.4f, 1e-6f },
        { "0.45 flat holds at -0.4", {}, { 59.55f }, -0.4f, 1e-6f },
        { "0.1 flat", {}, { 64.9f, 71.9f }, -0.1f, 1e-3f },
        { "half-semitone pair cancels from rest", {}, { 60.1f, 64.6f }, 0.0f, 1e-6f },
        { "fractions too spread to trust", {}, { 60.0f, 64.4f }, 0.0f, 1e-6f },
        { "half-semitone pair keeps the last value", { sharp }, { 60.1f, 64.6f }, sharp - 69.0f, 2e-3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyTracker t;
        // The cast drops the fraction, so a second is 93 frames here instead of 93.75.
        const int frames = (int) (1.0f / frameDt);
        // With an empty list this stage is a second of silence, which must leave the offset at
        // zero.
        for (int i = 0; i < frames; ++i)
        {
            for (float p : c.before)
                t.accumulate (p, 1.0f);
            t.update (frameDt, cMajor, 0, noKey, false);
        }
        for (int i = 0; i < 5 * frames; ++i)
        {
            for (float p : c.pitches)
                t.accumulate (p, 1.0f);
            t.update (frameDt, cMajor, 0, noKey, false);
        }
        EXPECT_NEAR (t.tuningOffset, c.expected, c.tolerance);
    }
}

TEST (KeyTrackerTuning, OffsetSurvivesSilenceAndShiftsTheChroma)
{
    KeyTracker t;
    for (int i = 0; i < 100; ++i)
    {
        t.accumulate (pitchOf (446.0f), 1.0f);
        t.update (frameDt, cMajor, 0, noKey, false);
    }
    const float offset = t.tuningOffset;
    ASSERT_NEAR (offset, 0.2345f, 2e-3f);

    // 32 s of silence are four time constants, so only about 2 % of the evidence is left. The
    // cosine and sine sums shrink together, so their direction, and with it the offset, stays.
    for (int i = 0; i < 3000; ++i)
        t.update (frameDt, cMajor, 0, noKey, false);
    EXPECT_NEAR (t.tuningOffset, offset, 1e-5f);

    // 0.7 above C rounds to C sharp in A440 terms, but relative to the
    // input's own tuning it is a sharp C.
    const Chroma before = t.chroma;
    // The offset is subtracted before rounding: 60.7 - 0.2345 is about 60.47, which rounds to 60
    // and therefore counts as C.
    t.accumulate (60.7f, 1.0f);
    EXPECT_FLOAT_EQ (t.chroma[0] - before[0], 1.0f);
    EXPECT_FLOAT_EQ (t.chroma[1], before[1]);
}

TEST (KeyTrackerTuning, NonFiniteInputIsIgnored)
{
    KeyTracker t;
    // One valid note goes in first, so the key check at the end has real evidence to work with.
    t.accumulate (60.0f, 1.0f);
    // The sums are carried from frame to frame, and a NaN never decays away; a single one let in
    // would spoil them until the next reset.
    t.accumulate (NAN, 1.0f);
    t.accumulate (60.0f, INFINITY);
    t.accumulate (INFINITY, 1.0f);
    t.update (frameDt, cMajor, 0, noKey, false);
    // The frame time is checked as well, since it enters the decay factor for the stored evidence.
    t.update (NAN, cMajor, 0, noKey, false);

    for (float c : t.chroma)
        EXPECT_TRUE (std::isfinite (c));
    EXPECT_TRUE (std::isfinite (t.tuningCos) && std::isfinite (t.tuningSin) && std::isfinite (t.tuningWeight));
    EXPECT_TRUE (std::isfinite (t.elapsed));
    EXPECT_NE (t.key, noKey);
}

// ---------------------------------------------------------------------------
// Feeds

struct Tone
{
    float hz;
    float magnitude;
    // Decides how far the peak stands above its local mean, see the constructor below.
    bool prominent = true;
};

// A channel's per-bin data holding one clean peak per tone.
struct PeakSpectrum
{
    // Places each tone in its nearest bin and leaves the other bins at zero. Tones that share a
    // bin would overwrite each other, so they must be spaced apart. Peaks keep the order of the
    // list, and the tests list tones from low to high because the feeds stop scanning at an upper
    // limit.
    PeakSpectrum (float binHzIn, int numBinsIn, std::initializer_list<Tone> tones)
        : binHz (binHzIn), magnitude ((size_t) numBinsIn, 0.0f),
          mean ((size_t) numBinsIn, 0.0f), trueFrequency ((size_t) numBinsIn, 0.0f)
    {
        for (const auto& tone : tones)
        {
            const int bin = (int) std::lround (tone.hz / binHz);
            peaks.push_back (bin);
            magnitude[(size_t) bin] = tone.magnitude;
            maxPeak = std::max (maxPeak, tone.magnitude);
            // A prominent peak is ten times its mean, the other kind only about 1.7 times. The
            // tracker's limit lies between the two.
            mean[(size_t) bin] = tone.prominent ? tone.magnitude * 0.1f : tone.magnitude * 0.6f;
            // True frequencies are in fractional bins, not Hz. At 23.4375 Hz per bin, 200 Hz is
            // 8.53 although its peak sits in bin 9.
            trueFrequency[(size_t) bin] = tone.hz / binHz;
        }
    }

    // A lowFade above zero tells the tracker that the low band is active: it then leaves the
    // lowest notes to that band and consults its published peaks.
    void feedFull (KeyTracker& t, float lowFade, int channel = 0) const
    {
        t.feedFullBand (peaks.data(), (int) peaks.size(), magnitude.data(), mean.data(),
                        trueFrequency.data(), (int) magnitude.size(), maxPeak, binHz, channel, lowFade);
    }

    void feedLow (KeyTracker& t, int channel = 0) const
    {
        t.feedLowBand (peaks.data(), (int) peaks.size(), magnitude.data(), mean.data(),
                       trueFrequency.data(), (int) magnitude.size(), maxPeak, binHz, channel);
    }

    float binHz;
    std::vector<int> peaks;
    std::vector<float> magnitude, mean, trueFrequency;
    // The initializer runs before the constructor body, so the running maximum there starts from
    // zero.
    float maxPeak = 0.0f;
};

constexpr float fullBinHz = 48000.0f / 2048.0f;
// A low band bin is about 5.86 Hz wide, four times finer than the 23.44 Hz of the full band.
constexpr float lowBinHz = 48000.0f / 8192.0f;

struct FullFeedCase
{
    const char* name;
    float lowFade;
    std::vector<LowPeak> lowPeaks; // the low band's published fundamentals
    // The list only refers to its elements, which live as long as the array of cases; a copy of a
    // case must not outlive that array.
    std::initializer_list<Tone> tones;
    float expectedChroma;          // total chroma weight fed (magnitude / 512)
};

// Each magnitude of 512 that is accepted as a fundamental adds 1. For example 200, 2000 and 2200
// Hz give 1 + 0 + 0.5: the 10th partial is dropped, the 11th counts as a note. A peak can be
// listed without feeding: 70 Hz adds nothing itself but still claims 140 and 210 Hz, so only 300
// Hz counts. An ignored peak claims nothing: with 35 Hz skipped, 105 Hz counts.
TEST (KeyTrackerFeed, FullBandKeepsFundamentalsAndRejectsHarmonics)
{
    const FullFeedCase cases[] = {
        { "fundamental alone", 0.0f, {}, { { 200, 512 } }, 1.0f },
        { "2nd and 3rd partial within 0.6 %", 0.0f, {}, { { 200, 512 }, { 400 * 1.005f, 512 }, { 600 * 0.995f, 512 } }, 1.0f },
        { "2nd partial 0.8 % off is a note", 0.0f, {}, { { 200, 512 }, { 400 * 1.008f, 512 } }, 2.0f },
        { "10th partial rejected, 11th not", 0.0f, {}, { { 200, 512 }, { 2000, 256 }, { 2200, 256 } }, 1.5f },
        { "weak and non-prominent peaks", 0.0f, {}, { { 200, 512 }, { 700, 10 }, { 900, 512, false } }, 1.0f },
        { "below bin 12 every peak is prominent", 0.0f, {}, { { 200, 512, false }, { 300, 512, false } }, 1.0f },
        { "below 80 Hz lists but does not feed", 0.0f, {}, { { 70, 512 }, { 140, 512 }, { 210, 512 }, { 300, 512 } }, 1.0f },
        { "below 40 Hz is ignored", 0.0f, {}, { { 35, 512 }, { 105, 512 } }, 1.0f },
        { "scan stops above 5 kHz", 0.0f, {}, { { 1000, 512 }, { 5100, 512 } }, 1.0f },
        { "low fundamental rejects its 8th partial within 1.2 %", 1.0f, { { 100, 1 } }, { { 808, 512 } }, 0.0f },
        { "low fundamental, 8th partial 1.5 % off", 1.0f, { { 100, 1 } }, { { 812, 512 } }, 1.0f },
        { "low fundamental too weak to claim the partial", 1.0f, { { 100, 0.04f } }, { { 808, 512 } }, 1.0f },
        { "low band idle: its list is not used", 0.0f, { { 100, 1 } }, { { 808, 512 } }, 1.0f },
        { "low band active: 305..610 Hz lists but feeds nothing", 1.0f, {}, { { 400, 512 }, { 800, 512 } }, 0.0f },
        { "low band active: below 305 Hz is ignored", 1.0f, {}, { { 290, 512 }, { 870, 512 } }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyTracker t;
        // Writes the list as the low band would have published it, so the full band can be tested
        // alone. The count set below has to match.
        for (size_t j = 0; j < c.lowPeaks.size(); ++j)
            t.lowPeaks[0][j] = c.lowPeaks[j];
        t.lowPeakCount[0] = (int) c.lowPeaks.size();

        const PeakSpectrum s (fullBinHz, 1025, c.tones);
        s.feedFull (t, c.lowFade);
        EXPECT_NEAR (chromaSum (t), c.expectedChroma, 1e-5f);
        // The energy grows by the same amount as the chroma, so a frame whose peaks were all
        // rejected still counts as silence.
        EXPECT_NEAR (t.pendingEnergy, c.expectedChroma, 1e-5f);
    }
}

// None of the three notes is a partial of another, so each keeps its full weight, halving from 1
// to 0.5 to 0.25 with the magnitude.
TEST (KeyTrackerFeed, FullBandFeedsThePitchClassOfEachNote)
{
    KeyTracker t;
    const PeakSpectrum s (fullBinHz, 1025, { { 261.63f, 512 }, { 329.63f, 256 }, { 392.0f, 128 } });
    s.feedFull (t, 0.0f);
    EXPECT_NEAR (t.chroma[0], 1.0f, 1e-6f);
    EXPECT_NEAR (t.chroma[4], 0.5f, 1e-6f);
    EXPECT_NEAR (t.chroma[7], 0.25f, 1e-6f);
    EXPECT_NEAR (chromaSum (t), 1.75f, 1e-6f);
}

struct LowFeedCase
{
    const char* name;
    std::initializer_list<Tone> tones;
    // A magnitude of 2048 therefore adds 4.
    float expectedChroma;               // weight m * 4 / 2048
    std::vector<float> expectedListHz;  // published lowPeaks frequencies
};

// Feeding and publishing have separate limits. 30 Hz is published but too low to feed; it still
// claims 60 Hz as its 2nd partial, while 110 Hz is a note of its own. A weak 130 Hz peak does the
// opposite: it feeds 0.156 but is not published. In the bin 4 case, 20 Hz falls in bin 3 and
// passes without being prominent, while 50 Hz falls in bin 9 and is dropped.
TEST (KeyTrackerFeed, LowBandFeedsAndPublishesItsFundamentals)
{
    const LowFeedCase cases[] = {
        { "fundamental and partials", { { 100, 2048 }, { 200, 2048 }, { 300, 1024 } }, 4.0f, { 100 } },
        { "below 35 Hz lists but does not feed", { { 30, 2048 }, { 60, 2048 }, { 110, 2048 } }, 4.0f, { 30, 110 } },
        { "below 17.5 Hz is ignored", { { 15, 2048 }, { 45, 2048 } }, 4.0f, { 45 } },
        { "scan stops above 610 Hz", { { 500, 2048 }, { 650, 2048 } }, 4.0f, { 500 } },
        { "weak peak feeds but is not listed", { { 100, 2048 }, { 130, 80 } }, 4.0f + 80.0f * 4.0f / 2048.0f, { 100 } },
        { "below bin 4 every peak is prominent", { { 20, 2048, false }, { 50, 2048, false } }, 0.0f, { 20 } },
        { "no peaks", {}, 0.0f, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeyTracker t;
        // The feed must replace this count, down to zero when there are no peaks, or the full band
        // would read old entries.
        t.lowPeakCount[0] = 5; // stale count from an earlier frame
        const PeakSpectrum s (lowBinHz, 4097, c.tones);
        s.feedLow (t);

        EXPECT_NEAR (chromaSum (t), c.expectedChroma, 1e-5f);
        ASSERT_EQ (t.lowPeakCount[0], (int) c.expectedListHz.size());
        for (size_t j = 0; j < c.expectedListHz.size(); ++j)
            EXPECT_NEAR (t.lowPeaks[0][j].frequency, c.expectedListHz[j], 1e-3f);
        EXPECT_EQ (t.lowPeakCount[1], 0);
    }
}

TEST (KeyTrackerFeed, LowBandPublishesAtMostSixteen)
{
    KeyTracker t;
    std::vector<Tone> tones;
    // The tones run from 320 to 600 Hz: below the 610 Hz limit, and less than an octave apart, so
    // none can be a partial of another. The 14 Hz step is more than two bins, which keeps the
    // peaks separate.
    for (int i = 0; i < 21; ++i)
        tones.push_back ({ 320.0f + 14.0f * (float) i, 2048.0f });

    // An initializer list cannot be made from a vector, so the spectrum starts empty and is filled
    // by hand in the same way as the constructor does it.
    PeakSpectrum s (lowBinHz, 4097, {});
    for (const auto& tone : tones)
    {
        const int bin = (int) std::lround (tone.hz / lowBinHz);
        s.peaks.push_back (bin);
        s.magnitude[(size_t) bin] = tone.magnitude;
        s.mean[(size_t) bin] = 1.0f;
        s.trueFrequency[(size_t) bin] = tone.hz / lowBinHz;
    }
    // The constructor saw no tones and left this at zero, so the strongest peak has to be supplied
    // here.
    s.maxPeak = 2048.0f;
    s.feedLow (t, 1);

    EXPECT_EQ (t.lowPeakCount[1], KeyTracker::maxLowPeaks);
    // The first sixteen in scan order are kept; the last slot holds the 530 Hz tone.
    EXPECT_NEAR (t.lowPeaks[1][15].frequency, 320.0f + 14.0f * 15.0f, 1e-3f);
    EXPECT_NEAR (t.lowPeaks[1][0].magnitude, 1.0f, 1e-6f);
    // The limit applies to the published list alone: all 21 tones still feed the chroma with a
    // weight of 4 each.
    EXPECT_NEAR (chromaSum (t), 21.0f * 4.0f, 1e-3f);
}

TEST (KeyTrackerFeed, LowBandHandsItsNotesToTheFullBand)
{
    // A 100 Hz tone: the low band hears the fundamental, the full band its
    // 8th partial with a slightly coarser frequency estimate.
    KeyTracker t;
    PeakSpectrum low (lowBinHz, 4097, { { 100, 4 * 512 } });
    low.feedLow (t, 1);
    ASSERT_EQ (t.lowPeakCount[1], 1);
    // The low band has added its own weight of 4, which is subtracted below to leave what the full
    // band contributes.
    const float fromLowBand = chromaSum (t);

    // With the low band active, 100 Hz is left to it, and 808 Hz is 1 % off the 8th partial of the
    // published 100 Hz, inside the 1.2 % allowed.
    PeakSpectrum full (fullBinHz, 1025, { { 100, 512 }, { 808, 512 }, { 1300, 512 } });
    full.feedFull (t, 0.5f, 1);
    EXPECT_NEAR (chromaSum (t) - fromLowBand, 1.0f, 1e-5f); // only 1300 Hz is new

    // The other channel's list is its own.
    KeyTracker u;
    low.feedLow (u, 1);
    full.feedFull (u, 0.5f, 0);
    // Channel 0 has no published peaks, so nothing claims 808 Hz and it feeds along with 1300 Hz.
    EXPECT_NEAR (chromaSum (u) - fromLowBand, 2.0f, 1e-5f);
}

TEST (KeyTrackerFeed, BadChannelsAndBinsAreIgnored)
{
    KeyTracker t;
    PeakSpectrum s (fullBinHz, 1025, { { 440, 512 } });
    // Channels are 0 and 1. Any other index has to be turned away before it reaches the
    // per-channel arrays.
    s.feedFull (t, 0.0f, 2);
    s.feedFull (t, 0.0f, -1);
    s.feedLow (t, 2);
    EXPECT_FLOAT_EQ (chromaSum (t), 0.0f);

    s.peaks.push_back (5000); // beyond the arrays
    s.feedFull (t, 0.0f, 0);
    // The bad bin is skipped on its own; the 440 Hz peak of the same call still counts.
    EXPECT_NEAR (chromaSum (t), 1.0f, 1e-6f);

    EXPECT_TRUE (t.addLowFundamental (0, { 100.0f, 0, 0, 1.0f, 0, 0 }));
    EXPECT_FALSE (t.addLowFundamental (2, {}));
    t.clearLowFundamentals (5);
    // Clearing a channel that does not exist must leave the note just stored in channel 0 alone.
    EXPECT_EQ (t.lowFundamentalCount[0], 1);
}

TEST (KeyTrackerFeed, LowFundamentalsHoldThirtyTwoPerChannel)
{
    KeyTracker t;
    for (int i = 0; i < 40; ++i)
    {
        LowFundamental f;
        f.frequency = 50.0f + (float) i;
        f.snapSemitones = i;
        // The return value tells whether the note was stored: true for the first 32, false for the
        // remaining 8.
        EXPECT_EQ (t.addLowFundamental (1, f), i < KeyTracker::maxLowFundamentals);
    }
    EXPECT_EQ (t.lowFundamentalCount[1], 32);
    EXPECT_EQ (t.lowFundamentalCount[0], 0);
    // A full list refuses new notes and does not overwrite old ones, so the last slot still holds
    // note 31.
    EXPECT_EQ (t.lowFundamentals[1][31].snapSemitones, 31);

    t.clearLowFundamentals (1);
    EXPECT_EQ (t.lowFundamentalCount[1], 0);
    EXPECT_TRUE (t.addLowFundamental (1, {}));
}

// ---------------------------------------------------------------------------
// Reset

void expectFreshState (const KeyTracker& t)
{
    // The comparisons are exact because reset assigns these values; nothing is left to decay. The
    // mode switch is not checked here, since reset keeps it.
    for (float c : t.chroma)
        EXPECT_EQ (c, 0.0f);
    EXPECT_EQ (t.tuningCos, 0.0f);
    EXPECT_EQ (t.tuningSin, 0.0f);
    EXPECT_EQ (t.tuningWeight, 0.0f);
    EXPECT_EQ (t.tuningOffset, 0.0f);
    EXPECT_EQ (t.elapsed, 0.0f);
    EXPECT_EQ (t.switchTimer, 0.0f);
    EXPECT_EQ (t.pendingEnergy, 0.0f);
    EXPECT_EQ (t.key, noKey);
    EXPECT_EQ (t.candidate, noKey);
    EXPECT_EQ (t.mapping, PitchMapping {});
    EXPECT_EQ (t.mappedMask, 0);
    // No real root is -1, and mappedNothing matches neither kind of mapping, so the next update
    // has to build one.
    EXPECT_EQ (t.mappedRoot, -1);
    EXPECT_EQ (t.mappedFor, KeyTracker::mappedNothing);
    EXPECT_EQ (t.lowFundamentalCount[0], 0);
    EXPECT_EQ (t.lowFundamentalCount[1], 0);
    EXPECT_EQ (t.lowPeakCount[0], 0);
    EXPECT_EQ (t.lowPeakCount[1], 0);
    EXPECT_EQ (t.lowKeyFade, 0.0f);
    EXPECT_EQ (t.fitTimer, 0.0f);
}

TEST (KeyTrackerReset, ConstructionIsTheResetStateWithEmptyLists)
{
    KeyTracker t;
    expectFreshState (t);
    EXPECT_FALSE (t.moveMode);
    // The last slots are checked to show that the lists are zeroed up to their end, not just
    // emptied by their counts.
    EXPECT_EQ (t.lowPeaks[1][15].frequency, 0.0f);
    EXPECT_EQ (t.lowFundamentals[1][31].frequency, 0.0f);
}

TEST (KeyTrackerReset, ResetRestoresTheFreshState)
{
    KeyTracker t;
    PeakSpectrum low (lowBinHz, 4097, { { 110, 2048 }, { 165, 1024 } });
    PeakSpectrum full (fullBinHz, 1025, { { 446, 512 }, { 562, 300 }, { 669, 400 } });
    // Over 5 s of sound fills the evidence, tuning, key and lists. Move mode comes on after frame
    // 300, so both kinds of mapping have been built by the end.
    for (int i = 0; i < 500; ++i)
    {
        low.feedLow (t, 0);
        full.feedFull (t, 1.0f, 0);
        t.lowKeyFade = 0.7f;
        t.addLowFundamental (0, { 110.0f, 50.0f, 3.0f, 1.0f, 1, 2.0f });
        t.update (frameDt, 0x6AD, 2, noKey, i > 300);
    }
    // Makes sure the state is really used before the reset; otherwise the checks after it would
    // prove nothing.
    ASSERT_NE (t.key, noKey);
    ASSERT_TRUE (t.moveMode);

    t.reset();
    expectFreshState (t);

    // The mode switch and the list contents stay; only the counts empty.
    EXPECT_TRUE (t.moveMode);
    // Readers must go by the counts, because old entries stay in the arrays after a reset.
    EXPECT_NEAR (t.lowPeaks[0][0].frequency, 110.0f, 1e-3f);
    EXPECT_EQ (t.lowFundamentals[0][0].snapSemitones, 1);

    // And it behaves as new: the first update builds a mapping of its kind.
    t.update (frameDt, cMajor, 0, noKey, true);
    // The record changes from mappedNothing to noKey, which shows that a move mapping was built
    // although no key is known yet.
    EXPECT_EQ (t.mappedFor, noKey);
    EXPECT_EQ (t.mapping, moveMapping (noKey, cMajor, 0));
}

} // namespace
