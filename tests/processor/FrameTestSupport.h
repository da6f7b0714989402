#pragma once

// Helpers shared by the processor-level tests of the spectral frame.

#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace lumeth::test::frame
{

struct Settings
{
    float heat = 0.5f;
    float density = 0.5f;
    int tone = 0;
    float mix = 1.0f;
    bool key = false;
};

inline void apply (LumethProcessor& p, const Settings& s)
{
    setParam (p, "heat", s.heat);
    setParam (p, "density", s.density);
    setParam (p, "tone", (float) s.tone);
    setParam (p, "mix", s.mix);
    setParam (p, "key", s.key ? 1.0f : 0.0f);
}

// A processor whose engines start at the given settings rather than gliding
// to them: the settings are applied before the one prepare.
inline std::unique_ptr<LumethProcessor> makeSettled (const Settings& s, double rate = 48000.0,
                                                     int channels = 2, int maxBlock = 512)
{
    auto p = makeWithChannels (channels);
    apply (*p, s);
    p->setRateAndBufferSizeDetails (rate, maxBlock);
    p->prepareToPlay (rate, maxBlock);
    return p;
}

inline Stereo channelsOf (const Signal& left, const Signal& right, int channels)
{
    return channels == 1 ? Stereo { left } : Stereo { left, right };
}

inline float peakOf (const Signal& s, size_t from = 0, size_t to = (size_t) -1)
{
    float m = 0.0f;
    for (size_t i = from; i < s.size() && i < to; ++i)
        m = std::max (m, std::abs (s[i]));
    return m;
}

} // namespace lumeth::test::frame
