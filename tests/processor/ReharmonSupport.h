#pragma once

// Shared set-up of the processor-level key-mode tests.

#include "Signals.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace lumeth::test::reharmon
{

using Setting = std::pair<const char*, float>;

// A processor prepared at the rate, with the key mode on and heat and density
// at 0, then the given settings on top. The key mode is on from the first
// block (a freshly prepared processor takes it without a switch).
inline std::unique_ptr<LumethProcessor> keyModeProcessor (double sampleRate, int channels,
                                                          std::initializer_list<Setting> settings = {},
                                                          int maxBlock = 512)
{
    auto p = makePrepared (sampleRate, channels, maxBlock);
    setParam (*p, "key", 1.0f);
    setParam (*p, "heat", 0.0f);
    setParam (*p, "density", 0.0f);
    for (const auto& s : settings)
        setParam (*p, s.first, s.second);
    return p;
}

inline Stereo copies (const Signal& s, int channels)
{
    return Stereo ((size_t) channels, s);
}

// The measured stretch: the last measureLength samples of a run, well after
// the key tracker, the fades and the glides have settled.
inline int settledStart (const Signal& s)
{
    return (int) s.size() - measureLength;
}

} // namespace lumeth::test::reharmon
