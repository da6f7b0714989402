/*
 * Pins down the parameter set and the path from parameter values to the snapshot the engine works
 * from. The layout tests compare ids, ranges, defaults and choice names with fixed expectations;
 * the mask tests cover how a root and scale, a custom mask or held MIDI notes become a 12-bit key,
 * and which of them wins. The snapshot tests then write parameters, or the raw atomics behind
 * them, and check what snapshotParameters makes of them.
 */
#include "Signals.h"

#include <gtest/gtest.h>

using namespace lumeth;

namespace
{
// One expected parameter. Low, high and default are in the parameter's own units, not 0 to 1; for
// a choice they are indices, so root's default of 9 means "a" and scale's 1 means "minor".
struct ParamRow
{
    const char* id;
    int version;
    const char* name;
    float low, high, def;
    const char* label;
    int numChoices; // 0 for floats and switches
};

// Row order counts: row i is compared with the processor's parameter at index i.
const ParamRow table[] = {
    { "heat",    1, "Heat",           0, 1, 0.5f, "", 0 },
    { "density", 1, "Density",        0, 1, 0.5f, "", 0 },
    { "tone",    1, "Tone",           0, 2, 0,    "", 3 },
    { "mix",     2, "Mix",            0, 1, 1,    "", 0 },
    { "key",     2, "Key",            0, 1, 0,    "", 0 },
    { "root",    2, "Root",           0, 11, 9,   "", 12 },
    { "scale",   2, "Scale",          0, 8, 1,    "", 9 },
    { "custom",  2, "Custom scale",   0, 1, 0,    "", 0 },
    { "midi",    2, "Key from MIDI",  0, 1, 0,    "", 0 },
    { "move",    3, "Key move",       0, 1, 0,    "", 0 },
    { "mutelo",  3, "Mute low pane",  0, 1, 0,    "", 0 },
    { "mutehi",  3, "Mute high pane", 0, 1, 0,    "", 0 },
    { "lo",      2, "Range low",      20, 20000, 30,   "Hz", 0 },
    { "hi",      2, "Range high",     20, 20000, 8000, "Hz", 0 },
};
} // namespace

TEST (Parameters, LayoutMatchesTheTableInOrder)
{
    LumethProcessor p;
    const auto& params = p.getParameters();
    // The loop below runs over the table, so a parameter added at the end of the layout without a
    // row would be noticed only here.
    ASSERT_EQ (params.size(), 14);

    for (size_t i = 0; i < std::size (table); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), row.id);
        EXPECT_EQ (ranged->getVersionHint(), row.version);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), row.label);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().start, row.low);
        EXPECT_FLOAT_EQ (ranged->getNormalisableRange().end, row.high);
        if (dynamic_cast<juce::AudioParameterFloat*> (ranged) != nullptr)
        {
            EXPECT_FLOAT_EQ (ranged->getNormalisableRange().interval, 0.0f);
        }
        // getDefaultValue is normalised to 0 to 1 and has to be converted before it compares with
        // the table, whereas the raw value on the next line is already in plain units.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.def);
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (row.id)->load(), row.def);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        if (row.numChoices > 0)
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices.size(), row.numChoices);
        }
    }
}

TEST (Parameters, ChoiceNames)
{
    LumethProcessor p;
    // The id has to name a choice parameter: for any other the cast gives null, which is
    // dereferenced at once.
    auto names = [&] (const char* id) { return dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (id))->choices; };
    EXPECT_EQ (names ("tone"), juce::StringArray ({ "haze", "prism", "pool" }));
    // The position of a name is the value the parameter stores, so this order has to agree with
    // the pitch classes, and that of the scales below with the patterns scaleMask picks by index.
    EXPECT_EQ (names ("root"), juce::StringArray ({ "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" }));
    EXPECT_EQ (names ("scale"), juce::StringArray ({ "major", "minor", "dorian", "phrygian", "lydian", "mixolydian",
                                                     "harmonic minor", "pentatonic", "minor pentatonic" }));
}

TEST (Parameters, RangeSkewPutsTheGeometricCentreMidway)
{
    LumethProcessor p;
    for (const char* id : { "lo", "hi" })
    {
        auto* param = p.parameters.getParameter (id);
        // The geometric mean of 20 and 20000 is the square root of 400000, 632.456 Hz; without
        // skew the middle would be 10010 Hz. The skew follows as log(0.5) / log((632.456 - 20) /
        // 19980) = 0.198894.
        EXPECT_NEAR (param->convertFrom0to1 (0.5f), 632.456f, 0.01f) << id;
        EXPECT_NEAR (param->getNormalisableRange().skew, 0.198894f, 1e-5f) << id;
    }
}

TEST (KeyMasks, ScaleMaskCases)
{
    struct Row { int root, scale, mask; };
    // Bit n stands for pitch class n whatever the root. 0xAB5 has bits 0, 2, 4, 5, 7, 9 and 11,
    // the white keys; 0xA54 has 2, 4, 6, 9 and 11, which are D, E, F#, A and B.
    const Row rows[] = {
        { 0, 0, 0xAB5 },  // C major
        { 9, 1, 0xAB5 },  // A minor, the same set
        { 2, 7, 0xA54 },  // D pentatonic
        { 4, 6, 0xAD9 },  // E harmonic minor
    };
    for (const auto& r : rows)
        EXPECT_EQ (scaleMask (r.root, r.scale), r.mask) << r.root << " " << r.scale;

    for (int root = 0; root < 12; ++root)
    {
        // Scale indices outside 0 to 8 are clamped to the nearest end, not wrapped.
        EXPECT_EQ (scaleMask (root, 12), scaleMask (root, 8));
        EXPECT_EQ (scaleMask (root, -3), scaleMask (root, 0));
        // Moving a pattern to another root must wrap notes past B round to C. If they were
        // dropped, or fell on a bit already set, the number of set bits would shrink.
        for (int s = 0; s < numScales; ++s)
            EXPECT_EQ (__builtin_popcount ((unsigned) scaleMask (root, s)), __builtin_popcount ((unsigned) scalePatterns[(size_t) s]));
    }
}

TEST (KeyMasks, CustomMaskIsHeldAndMirroredInTheState)
{
    struct Row { int in, stored; };
    // Values are clamped to 1..4095, so a custom scale is never empty. 5000 becomes 4095; cutting
    // it to its low 12 bits would give 904 instead.
    const Row rows[] = { { 0, 1 }, { 5000, 4095 }, { -7, 1 }, { 0x91, 0x91 }, { 4095, 4095 } };
    LumethProcessor p;
    for (const auto& r : rows)
    {
        p.setCustomMask (r.in);
        EXPECT_EQ (p.customMask.load(), r.stored) << r.in;
        EXPECT_EQ ((int) p.parameters.state.getProperty ("customMask"), r.stored) << r.in;
    }
}

TEST (KeyMasks, KeyInForceFollowsMidiThenCustomThenScale)
{
    LumethProcessor p;
    EXPECT_EQ (p.currentKeyMask(), 0xAB5); // defaults: A minor
    auto snap = p.snapshotParameters();
    EXPECT_EQ (snap.mask, 0xAB5);
    EXPECT_EQ (snap.root, 9);

    p.setCustomMask (0x091);
    test::setParam (p, "custom", 1);
    test::setParam (p, "midi", 1); // no note held yet: falls through to custom
    snap = p.snapshotParameters();
    EXPECT_EQ (snap.mask, 0x091);
    EXPECT_EQ (snap.root, 9) << "the root parameter goes with a custom scale";

    // Sets the result of held notes directly, without sending any MIDI. A mask other than 0 is
    // what lets the midi switch take effect, and the root then comes from the notes too.
    p.midiKeyMask = 0x004;
    p.midiRoot = 2;
    snap = p.snapshotParameters();
    EXPECT_EQ (snap.mask, 0x004);
    EXPECT_EQ (snap.root, 2);

    // The MIDI mask is still 0x004 here, so this also shows that it counts for nothing once the
    // switch is off.
    test::setParam (p, "midi", 0);
    test::setParam (p, "custom", 0);
    test::setParam (p, "root", 2);
    test::setParam (p, "scale", 7);
    EXPECT_EQ (p.currentKeyMask(), 0xA54);
}

TEST (Snapshot, CarriesEveryParameter)
{
    LumethProcessor p;
    const auto def = p.snapshotParameters();
    EXPECT_FLOAT_EQ (def.heat, 0.5f);
    EXPECT_FLOAT_EQ (def.density, 0.5f);
    EXPECT_EQ (def.tone, 0);
    EXPECT_FLOAT_EQ (def.mix, 1.0f);
    EXPECT_FALSE (def.key);
    EXPECT_FLOAT_EQ (def.lo, 30.0f);
    EXPECT_FLOAT_EQ (def.hi, 8000.0f);
    EXPECT_EQ (def.sourceKey, -1);
    EXPECT_FALSE (def.mutelo || def.mutehi || def.move);

    // Each value differs from its default, so a field that is not connected to its parameter keeps
    // the default and fails.
    test::setParam (p, "heat", 0.25f);
    test::setParam (p, "density", 0.75f);
    test::setParam (p, "tone", 2);
    test::setParam (p, "mix", 0.5f);
    test::setParam (p, "key", 1);
    test::setParam (p, "move", 1);
    test::setParam (p, "mutelo", 1);
    test::setParam (p, "mutehi", 1);
    test::setParam (p, "lo", 200);
    test::setParam (p, "hi", 2000);
    const auto s = p.snapshotParameters();
    EXPECT_NEAR (s.heat, 0.25f, 1e-6f);
    EXPECT_NEAR (s.density, 0.75f, 1e-6f);
    EXPECT_EQ (s.tone, 2);
    EXPECT_NEAR (s.mix, 0.5f, 1e-6f);
    EXPECT_TRUE (s.key && s.move && s.mutelo && s.mutehi);
    EXPECT_NEAR (s.lo, 200.0f, 0.01f);
    EXPECT_NEAR (s.hi, 2000.0f, 0.1f);
    // None of the parameters set above feeds this field.
    EXPECT_EQ (s.sourceKey, -1);
}

TEST (Snapshot, NonFiniteOrOutOfRangeRawValuesNeverReachTheEngine)
{
    struct Row { const char* id; float raw; float expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Non-finite values, infinities included, fall back to the parameter's default, while finite
    // ones are clamped to the nearer end: heat gives 0.5 for inf but 1 for 7.
    const Row rows[] = {
        { "heat", nan, 0.5f }, { "heat", inf, 0.5f }, { "heat", 7.0f, 1.0f }, { "heat", -3.0f, 0.0f },
        { "mix", -inf, 1.0f }, { "lo", nan, 30.0f }, { "hi", 1e9f, 20000.0f }, { "lo", 1.0f, 20.0f },
    };
    for (const auto& r : rows)
    {
        LumethProcessor p;
        // Writes to the atomic itself, past the range limits of the parameter object, so only
        // snapshotParameters can catch the value.
        p.parameters.getRawParameterValue (r.id)->store (r.raw);
        const auto s = p.snapshotParameters();
        // Any id not named here is read as hi, so a row for another parameter needs its own
        // branch.
        const float got = std::string (r.id) == "heat" ? s.heat : std::string (r.id) == "mix" ? s.mix
                        : std::string (r.id) == "lo" ? s.lo : s.hi;
        EXPECT_FLOAT_EQ (got, r.expected) << r.id << " raw " << r.raw;
    }

    LumethProcessor p;
    // Converting NaN or infinity to int is undefined in C++, so these have to be replaced before
    // they become an index. With root back at 9 and scale at 1, the mask is A minor again.
    p.parameters.getRawParameterValue ("tone")->store (nan);
    p.parameters.getRawParameterValue ("root")->store (inf);
    p.parameters.getRawParameterValue ("scale")->store (-nan);
    const auto s = p.snapshotParameters();
    EXPECT_EQ (s.tone, 0);
    EXPECT_EQ (s.root, 9);
    EXPECT_EQ (s.mask, 0xAB5);
}
