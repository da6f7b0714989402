/*
 * Keeps the key mode's two movements as start times, start values and targets, and computes what
 * shows from the time asked for. Nothing has to be ticked, so several callers can read the same
 * moment and agree.
 */
#include "KeyModeAnimation.h"

#include "EditorAnimation.h"

namespace lumeth
{
namespace
{
    constexpr double blendOnSeconds = 0.56, blendOffSeconds = 0.42;
    constexpr double keyInDelay = 0.04, keyInSeconds = 0.46;
    constexpr double keyOutDelay = 0.02, keyOutSeconds = 0.3;
}

void KeyModeAnimation::snapTo (bool keyOn) noexcept
{
    const float t = keyOn ? 1.0f : 0.0f;
    keyBlendFrom = keyBlendTo = t;
    // A start far in the past means both moves have long finished.
    keyBlendStart = -1.0e9;
    for (auto& from : keyAnimFrom)
        from = t;
    keyAnimTo = t;
    keyAnimStart = -1.0e9;
}

void KeyModeAnimation::retarget (bool keyOn, double now) noexcept
{
    // What shows now must be read before any field changes, because both readers depend on those
    // fields. Otherwise a reversal halfway would jump.
    const float shownBlend = keyBlendAt (now);
    float shownKeys[keyCount];
    for (int i = 0; i < keyCount; ++i)
        shownKeys[i] = keyAnim (i, now);

    const float t = keyOn ? 1.0f : 0.0f;
    keyBlendFrom = shownBlend;
    keyBlendStart = now;
    keyBlendTo = t;
    for (int i = 0; i < keyCount; ++i)
        keyAnimFrom[i] = shownKeys[i];
    keyAnimTo = t;
    keyAnimStart = now;
}

float KeyModeAnimation::keyBlendAt (double t) const noexcept
{
    const double d = keyBlendTo > 0.5f ? blendOnSeconds : blendOffSeconds;
    return timedBlend (t, keyBlendStart, keyBlendFrom, keyBlendTo, d);
}

float KeyModeAnimation::keyAnim (int key, double t) const noexcept
{
    const bool in = keyAnimTo > 0.5f;
    // Turning on, rank 3 waits 0.12 s and rank 11 waits 0.44 s, so the last key settles at 0.9 s.
    // Turning off, rank 11 leaves at once and rank 0 after 0.22 s, ending at 0.52 s.
    const double delay = in ? keyRank[key] * keyInDelay : (11 - keyRank[key]) * keyOutDelay;
    return timedBlend (t - delay, keyAnimStart, keyAnimFrom[key], keyAnimTo, in ? keyInSeconds : keyOutSeconds);
}

void KeyModeAnimation::setRanks (const int (&rank)[keyCount]) noexcept
{
    for (int i = 0; i < keyCount; ++i)
        keyRank[i] = rank[i];
}

} // namespace lumeth
