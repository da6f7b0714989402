#pragma once

#include <cstdint>

namespace lumeth::dsp
{

// A set of pitch classes in the low 12 bits: bit 0 = C ... bit 11 = B.
using KeyMask = std::uint16_t;

// 0..11 major key on that tonic, 12..23 minor key on tonic (index - 12), -1 none.
using KeyIndex = int;

constexpr KeyIndex noKey = -1;

// One block's parameter values, handed from the processor to both engines.
// Plain data, copied by value. The defaults are what the engines hold until
// their first snapshot arrives.
struct ParamSnapshot
{
    float heat = 0.5f;
    float density = 0.5f;
    std::int32_t tone = 0;       // 0 haze, 1 prism, 2 pool
    float mix = 1.0f;
    bool key = false;
    KeyMask mask = 0xAB5;
    std::int32_t root = 0;
    float lo = 30.0f;            // range low edge, Hz
    float hi = 8000.0f;          // range high edge, Hz
    std::int32_t sourceKey = noKey;
    bool mutelo = false;
    bool mutehi = false;
    bool move = false;
};

} // namespace lumeth::dsp
