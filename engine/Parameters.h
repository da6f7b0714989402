#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParamSnapshot.h"

namespace lumeth
{

// Parameter ids, in the order the host sees them.
namespace ParamIds
{
    inline constexpr const char* heat    = "heat";
    inline constexpr const char* density = "density";
    inline constexpr const char* tone    = "tone";
    inline constexpr const char* mix     = "mix";
    inline constexpr const char* key     = "key";
    inline constexpr const char* root    = "root";
    inline constexpr const char* scale   = "scale";
    inline constexpr const char* custom  = "custom";
    inline constexpr const char* midi    = "midi";
    inline constexpr const char* move    = "move";
    inline constexpr const char* mutelo  = "mutelo";
    inline constexpr const char* mutehi  = "mutehi";
    inline constexpr const char* lo      = "lo";
    inline constexpr const char* hi      = "hi";

    inline constexpr std::array<const char*, 14> all {
        heat, density, tone, mix, key, root, scale, custom, midi, move, mutelo, mutehi, lo, hi
    };
}

// Positions in ParamIds::all, for cached parameter pointers.
enum class Param : size_t
{
    heat, density, tone, mix, key, root, scale, custom, midi, move, mutelo, mutehi, lo, hi
};

inline constexpr size_t numParams = ParamIds::all.size();

inline constexpr int numScales = 9;

// Twelve-bit interval patterns of the scales, bit i = i semitones above the root.
inline constexpr std::array<int, numScales> scalePatterns {
    0xAB5, 0x5AD, 0x6AD, 0x5AB, 0xAD5, 0x6B5, 0x9AD, 0x295, 0x4A9
};

const juce::StringArray& toneNames();
const juce::StringArray& rootNames();
const juce::StringArray& scaleNames();

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The key mask of a scale (index held to 0..8) on a root pitch class.
int scaleMask (int root, int scaleIndex);

// A custom scale is never empty: held to 1..4095.
int holdCustomMask (int mask);

} // namespace lumeth
