#include "KeyTracker.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumeth::dsp;

namespace
{

constexpr float frameDt = 512.0f / 48000.0f;
constexpr KeyMask cMajor = 0xAB5;
constexpr KeyMask cPentatonic = 0x295; // C D E G A

//                          C   C#  D   D#  E   F   F#  G   G#  A   A#  B
constexpr Chroma silent {};
constexpr Chroma even { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
constexpr Chroma onlyCSharp { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
constexpr Chroma strongDWithCSharp { 0, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
constexpr Chroma fSharpAndASharp { 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0 };

// Every class lands in the mask, and in-key classes stay (fit only).
void expectFitShape (const PitchMapping& m, KeyMask mask)
{
    for (int c = 0; c < 12; ++c)
    {
        EXPECT_TRUE (maskHasClass (mask, c + m[(size_t) c])) << "class " << c;
        if (maskHasClass (mask, c))
        {
            EXPECT_EQ (m[(size_t) c], 0) << "class " << c;
        }
    }
}

// ---------------------------------------------------------------------------
// Fit

struct FitCase
{
    const char* name;
    KeyMask mask;
    Chroma chroma;
    PitchMapping expected;
};

TEST (KeyMappingFit, ChoosesTheCheapestJointSplit)
{
    const FitCase cases[] = {
        // Going up or down costs the same for every black key; the all-up
        // combination is met first.
        { "C major, energy on C sharp", cMajor, onlyCSharp, { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 } },
        { "C major, silence", cMajor, silent, { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 } },
        // C sharp would pile onto the strong D: it goes down instead.
        { "C major, C sharp beside a strong D", cMajor, strongDWithCSharp, { 0, -1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 } },
        // One class: the lower half goes down, the upper half up; F sharp ties
        // at 6 either way and the earlier split sends it up.
        { "C alone, even chroma", 0x001, even, { 0, -1, -2, -3, -4, -5, 6, 5, 4, 3, 2, 1 } },
        { "C alone, silence", 0x001, silent, { 0, -1, -2, -3, -4, -5, 6, 5, 4, 3, 2, 1 } },
        // Runs of two: each class takes the nearer neighbour; where the run's
        // lower class is strong it still goes down.
        { "pentatonic, F sharp and A sharp", cPentatonic, fSharpAndASharp, { 0, 1, 0, 1, 0, -1, 1, 0, 1, 0, -1, 1 } },
        { "full mask", 0xFFF, fSharpAndASharp, {} },
        { "empty mask", 0x000, even, {} },
        { "no bit among the twelve classes", 0xF000, even, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const PitchMapping m = fitMapping (c.chroma, c.mask);
        EXPECT_EQ (m, c.expected);
        if ((c.mask & 0xFFF) != 0)
            expectFitShape (m, c.mask);
    }
}

TEST (KeyMappingFit, CostIsMovementPlusCrowding)
{
    struct CostCase
    {
        const char* name;
        Chroma chroma;
        PitchMapping offsets;
        KeyMask mask;
        float expected;
    };
    const float w0 = 0.002f;
    const CostCase cases[] = {
        { "nothing moves", even, {}, cMajor, 0.0f },
        // C sharp (share 1) moves up 1 onto D, which holds only the floor weight.
        { "C sharp onto D", onlyCSharp, { 0, 1 }, cMajor, (1.0f + w0) + 1.5f * w0 },
        // Silent classes weigh 0.002 each: D moved a tone onto E.
        { "silence, D onto E", silent, { 0, 0, 2 }, cMajor, 2.0f * w0 + 1.5f * w0 },
        // A target outside the mask is not charged for crowding.
        { "crowding outside the mask is free", silent, { 0, 0, 0, 0, 0, 1 }, cMajor, w0 },
        // Equal weights on one target: all but one of them are charged.
        { "three on one target", silent, { 0, -1, -2 }, cMajor, 3.0f * w0 + 1.5f * 2.0f * w0 },
        // Targets wrap round the octave either way.
        { "B up onto C", silent, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }, cMajor, w0 + 1.5f * w0 },
        { "C down onto B", silent, { -1 }, cMajor, w0 + 1.5f * w0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (fitCost (c.chroma, c.offsets, c.mask), c.expected, 1e-6f);
    }
}

TEST (KeyMappingFit, BestSplitIsNeverBeatenByAnotherValidOne)
{
    // Brute force over every split of a C major mask (5 runs of 1) with an
    // uneven chroma: nothing beats what fitMapping chose.
    const Chroma chroma { 0.3f, 0.9f, 0.2f, 0.05f, 1.0f, 0.0f, 0.4f, 0.7f, 0.6f, 0.1f, 0.8f, 0.0f };
    const PitchMapping chosen = fitMapping (chroma, cMajor);
    const float chosenCost = fitCost (chroma, chosen, cMajor);
    const int blacks[] = { 1, 3, 6, 8, 10 };
    for (int bits = 0; bits < 32; ++bits)
    {
        PitchMapping m {};
        for (int b = 0; b < 5; ++b)
            m[(size_t) blacks[b]] = (bits >> b) & 1 ? -1 : 1;
        EXPECT_GE (fitCost (chroma, m, cMajor), chosenCost - 1e-6f) << bits;
    }
}

// ---------------------------------------------------------------------------
// Fit upkeep inside the tracker

void hearFrame (KeyTracker& t, const Chroma& c, KeyMask mask, bool move = false)
{
    t.chroma = c;
    t.pendingEnergy = 1.0f;
    t.update (frameDt, mask, 0, noKey, move);
}

void hearFor (KeyTracker& t, const Chroma& c, float seconds, KeyMask mask)
{
    for (int i = 0; i < (int) (seconds / frameDt); ++i)
        hearFrame (t, c, mask);
}

struct ReevaluationCase
{
    const char* name;
    float settleSeconds;   // of a strong D alone first: C sharp goes up (tie)
    float cSharp;          // then this much C sharp beside the D
    bool expectDown;       // C sharp turned down to C at a later judgement
};

TEST (KeyMappingFit, LaterJudgementsNeedAClearGain)
{
    // With D at 1 and a little C sharp, going down beats going up by about
    // 1.5 x the share of C sharp.
    const ReevaluationCase cases[] = {
        { "settled, gain 0.03 is not enough", 1.5f, 0.0204f, false },
        { "settled, gain 0.05 is not enough", 1.5f, 0.0345f, false },
        { "settled, gain 0.09 turns it", 1.5f, 0.0638f, true },
        { "first second, gain 0.03 turns it", 0.3f, 0.0204f, true },
        { "first second, gain 0.003 turns it", 0.3f, 0.002f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Chroma d {};
        d[2] = 1.0f;
        Chroma both = d;
        both[1] = c.cSharp;

        KeyTracker t;
        hearFor (t, d, c.settleSeconds, cMajor);
        ASSERT_EQ (t.mapping[1], 1);

        const float gain = fitCost (both, t.mapping, cMajor) - fitCost (both, fitMapping (both, cMajor), cMajor);
        ASSERT_GT (gain, 0.0f);

        hearFor (t, both, 0.3f, cMajor); // at least one judgement at 0.25 s
        ASSERT_LT (t.elapsed, c.settleSeconds < 1.0f ? 1.0f : 100.0f);
        EXPECT_EQ (t.mapping[1], c.expectDown ? -1 : 1) << "gain " << gain;
        EXPECT_EQ (t.mappedFor, KeyTracker::mappedFit);
    }
}

TEST (KeyMappingFit, JudgedOnlyEveryQuarterSecondButRebuiltAtOnceOnAMaskChange)
{
    Chroma d {};
    d[2] = 1.0f;
    Chroma both = d;
    both[1] = 0.5f;

    KeyTracker t;
    hearFrame (t, d, cMajor); // builds: C sharp up
    ASSERT_EQ (t.mapping[1], 1);
    ASSERT_FLOAT_EQ (t.fitTimer, 0.0f);

    // New evidence waits for the next judgement...
    int frames = 0;
    while (t.mapping[1] == 1 && frames < 100)
    {
        hearFrame (t, both, cMajor);
        ++frames;
    }
    EXPECT_EQ (t.mapping[1], -1);
    EXPECT_GT ((float) frames * frameDt, 0.25f);
    EXPECT_LE ((float) frames * frameDt, 0.25f + frameDt * 1.5f);

    // ...while a new mask takes effect in the same update.
    hearFrame (t, both, 0xAD5); // C major with F sharp for F
    EXPECT_EQ (t.mappedMask, 0xAD5);
    EXPECT_EQ (t.mapping, fitMapping (t.chroma, 0xAD5));
    EXPECT_FLOAT_EQ (t.fitTimer, 0.0f);
}

TEST (KeyMappingFit, SwitchingMoveRebuildsTheOtherKindInTheSameUpdate)
{
    KeyTracker t;
    Chroma c {};
    c[0] = c[4] = c[7] = 1.0f;

    hearFrame (t, c, cMajor, false);
    EXPECT_EQ (t.mappedFor, KeyTracker::mappedFit);

    hearFrame (t, c, 0x5AD, true); // C minor mask, root 0
    EXPECT_TRUE (t.moveMode);
    EXPECT_EQ (t.mappedFor, t.key);
    EXPECT_EQ (t.mapping, moveMapping (t.key, 0x5AD, 0));

    hearFrame (t, c, 0x5AD, false);
    EXPECT_FALSE (t.moveMode);
    EXPECT_EQ (t.mappedFor, KeyTracker::mappedFit);
    EXPECT_EQ (t.mapping, fitMapping (t.chroma, 0x5AD));
}

TEST (KeyMappingMove, UpkeepFollowsKeyMaskAndRoot)
{
    KeyTracker t;
    t.update (frameDt, cMajor, 0, 0, true);
    ASSERT_EQ (t.mapping, moveMapping (0, cMajor, 0));

    struct Step { KeyMask mask; int root; int sourceKey; };
    const Step steps[] = { { cMajor, 9, 0 }, { 0x5AD, 9, 0 }, { 0x5AD, 9, 7 }, { 0x5AD, 2, 7 } };
    for (const auto& s : steps)
    {
        t.update (frameDt, s.mask, s.root, s.sourceKey, true);
        EXPECT_EQ (t.mappedFor, s.sourceKey);
        EXPECT_EQ (t.mappedMask, s.mask);
        EXPECT_EQ (t.mappedRoot, s.root);
        EXPECT_EQ (t.mapping, moveMapping (s.sourceKey, s.mask, s.root));
    }
}

// ---------------------------------------------------------------------------
// Move

struct MoveCase
{
    const char* name;
    KeyIndex key;
    KeyMask mask;
    int root;
    PitchMapping expected; // offsets per source class C .. B
};

TEST (KeyMappingMove, MapsDegreeToDegree)
{
    const MoveCase cases[] = {
        // C major onto A minor: T = -3. C sharp's two candidates both give
        // A sharp, out of the mask; -2 is tried before -4 and reaches B.
        //  C   C#  D   D#  E   F   F#  G   G#  A   A#  B
        { "C major to A minor", 0, cMajor, 9,
          { -3, -2, -3, -4, -4, -3, -2, -3, -4, -4, -3, -4 } },
        // The tritone is folded down: every degree moves by -6, the chromatic
        // notes to the nearest in-mask class, -5.
        { "F sharp major to C major", 6, cMajor, 0,
          { -5, -6, -5, -6, -5, -6, -6, -5, -6, -5, -6, -6 } },
        // A minor onto C major: the degrees' steps differ, so the offsets do;
        // G sharp (the minor key's 11th semitone) goes one below where A goes.
        { "A minor to C major", 21, cMajor, 0,
          { 4, 3, 3, 2, 3, 4, 3, 4, 3, 3, 2, 3 } },
        // Identity: same key and scale.
        { "C major to C major", 0, cMajor, 0,
          { 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0 } },
        // Root between mask classes: the tonic is the first in-mask class above.
        { "C major to D dorian from root C sharp", 0, cMajor, 1,
          { 2, 1, 2, 1, 1, 2, 1, 2, 1, 2, 1, 1 } },
        // No key: nearest in-mask class, downward on a tie.
        { "no key, C major", noKey, cMajor, 0,
          { 0, -1, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0 } },
        { "no key, C alone", noKey, 0x001, 5,
          { 0, -1, -2, -3, -4, -5, -6, 5, 4, 3, 2, 1 } },
        // Not seven classes: transpose, then nearest (the smaller move first).
        // G major onto D: T = -5; D sharp's -4 misses, -6 reaches A.
        { "C major to pentatonic", 0, cPentatonic, 0,
          { 0, -1, 0, -1, 0, -1, 1, 0, -1, 0, -1, 1 } },
        { "G major to pentatonic on D", 7, cPentatonic, 2,
          { -5, -4, -5, -6, -4, -5, -4, -5, -4, -5, -6, -4 } },
        // An empty mask moves nothing beyond the transposition.
        { "empty mask", 3, 0x000, 0, { -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const PitchMapping m = moveMapping (c.key, c.mask, c.root);
        EXPECT_EQ (m, c.expected);
        for (int p = 0; p < 12 && c.mask != 0; ++p)
        {
            EXPECT_TRUE (maskHasClass (c.mask, p + m[(size_t) p])) << "class " << p;
        }
    }
}

TEST (KeyMappingMove, EveryKeyLandsDegreesOnDegrees)
{
    // For every key and every root, with a seven-note mask, each source
    // degree lands on the same-numbered degree of the mask read from its tonic.
    const KeyMask masks[] = { cMajor, 0x5AD /* C minor */, 0x6AD /* C dorian */, 0x9AD /* C harmonic minor */ };
    const int majorSteps[] = { 0, 2, 4, 5, 7, 9, 11 };
    const int minorSteps[] = { 0, 2, 3, 5, 7, 8, 10 };

    for (KeyMask mask : masks)
        for (int key = 0; key < 24; ++key)
            for (int root = 0; root < 12; ++root)
            {
                const PitchMapping m = moveMapping (key, mask, root);
                int h = root;
                while (! maskHasClass (mask, h))
                    ++h;
                std::vector<int> degrees;
                for (int i = 0; i < 12; ++i)
                    if (maskHasClass (mask, h + i))
                        degrees.push_back (i);
                ASSERT_EQ (degrees.size(), 7u);

                const int r = key % 12;
                for (int k = 0; k < 7; ++k)
                {
                    const int j = key < 12 ? majorSteps[k] : minorSteps[k];
                    const int landed = pitchClassOf (r + j + m[(size_t) pitchClassOf (r + j)]);
                    ASSERT_EQ (landed, pitchClassOf (h + degrees[(size_t) k]))
                        << "mask " << mask << " key " << key << " root " << root << " degree " << k;
                }
            }
}

// ---------------------------------------------------------------------------
// mapNote

TEST (KeyMappingNote, MapNoteWrapsNegativeNotes)
{
    KeyTracker t;
    for (int c = 0; c < 12; ++c)
        t.mapping[(size_t) c] = 100 * (c + 1); // tells the classes apart

    struct Case { int note; int expected; };
    const Case cases[] = {
        { 60, 60 + 100 }, { 61, 61 + 200 }, { 71, 71 + 1200 },
        { 0, 100 }, { -1, -1 + 1200 }, { -12, -12 + 100 }, { -13, -13 + 1200 }, { -11, -11 + 200 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (t.mapNote (c.note), c.expected) << c.note;
}

} // namespace
