#pragma once

#include <cstdint>

namespace lumeth::dsp
{

// The three tones of the shimmer, as the "tone" parameter indexes them.
enum class Tone
{
    haze = 0,
    prism = 1,
    pool = 2
};

// The tone of a parameter index; anything outside 0..2 reads as haze.
inline Tone toneFromIndex (std::int32_t index) noexcept
{
    switch (index)
    {
        case 1: return Tone::prism;
        case 2: return Tone::pool;
        default: return Tone::haze;
    }
}

} // namespace lumeth::dsp
