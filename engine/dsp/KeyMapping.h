#pragma once

#include "ParamSnapshot.h"

#include <array>

namespace lumeth::dsp
{

// Energy per pitch class, index 0 = C ... 11 = B.
using Chroma = std::array<float, 12>;

// A pitch-class mapping: entry c is the number of semitones added to every
// note whose pitch class is c.
using PitchMapping = std::array<int, 12>;

// Pitch class of any integer (negative values wrap up into 0..11).
inline int pitchClassOf (int note) noexcept
{
    const int c = note % 12;
    return c < 0 ? c + 12 : c;
}

// True when the pitch class of `note` is in the mask.
inline bool maskHasClass (KeyMask mask, int note) noexcept
{
    return ((mask >> pitchClassOf (note)) & 1u) != 0;
}

// What a pitch-class mapping costs on the given chroma: the semitones moved,
// weighted by each class's share of the sound (every class counts at least a
// little), plus a charge for every class that lands on an in-key target
// already taken by a stronger one. Lower is better.
float fitCost (const Chroma& chroma, const PitchMapping& offsets, KeyMask mask) noexcept;

// The "fit" mapping: in-key classes stay; each run of out-of-key classes
// between two in-key ones is split, its lower part going down to the in-key
// class below and its upper part up to the one above. All runs' splits are
// chosen together as the cheapest combination under fitCost (the first met
// wins among near-equal ones, so a run with no evidence goes up whole).
// At most 81 combinations; no allocation.
PitchMapping fitMapping (const Chroma& chroma, KeyMask mask) noexcept;

// The "move" mapping: the scale degrees of `key` (a KeyIndex, or noKey) land
// on the degrees of the mask read as a scale from its first class at or above
// `root`; chromatic notes follow their neighbours. Anything that would still
// land outside the mask goes to the nearest in-mask class, the smaller move
// first and downward on a tie. Without a key this is just "nearest in-mask
// class"; with a mask of other than seven classes, "transpose, then nearest".
PitchMapping moveMapping (KeyIndex key, KeyMask mask, int root) noexcept;

} // namespace lumeth::dsp
