#pragma once

#include <array>

namespace lumeth::dsp
{

// Probe-tone key profiles: how strongly each step above the tonic (index =
// semitones) is heard as belonging to a major or a minor key. The key tracker
// correlates its pitch-class energy with these, rotated to every tonic.
inline constexpr std::array<float, 12> majorKeyProfile {
    6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f
};

inline constexpr std::array<float, 12> minorKeyProfile {
    6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f
};

// The seven scale steps of a detected key, in semitones above its tonic: the
// major scale for keys 0..11, the natural minor scale for keys 12..23.
inline constexpr std::array<int, 7> majorScaleSteps { 0, 2, 4, 5, 7, 9, 11 };
inline constexpr std::array<int, 7> minorScaleSteps { 0, 2, 3, 5, 7, 8, 10 };

// Number of keys the tracker chooses from: 12 major, then 12 minor.
inline constexpr int numKeys = 24;

} // namespace lumeth::dsp
