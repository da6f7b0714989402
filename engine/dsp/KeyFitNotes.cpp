/*
 * Both searches test neighbouring whole notes against the mask across about an octave and keep no
 * state, so the caller supplies the previous choice.
 */
#include "KeyFitNotes.h"

#include "KeyMapping.h"

#include <cmath>

namespace lumeth::dsp
{

float nearestInKeyNote (float pitch, KeyMask mask, float previous) noexcept
{
    // Far outside any audible pitch the integer search below would overflow.
    if (! (std::abs (pitch) < 1.0e6f))
        return pitch;

    const int base = (int) std::floor (pitch);
    int best = 0;
    float bestDistance = 0.0f;
    bool found = false;

    // A class recurs every 12 notes, so one lies within 6 semitones of the pitch, inside this
    // window for any fraction.
    for (int n = base - 6; n <= base + 7; ++n)
    {
        if (! maskHas (mask, n))
            continue;
        const float distance = std::abs ((float) n - pitch);
        if (! found || distance < bestDistance)
        {
            best = n;
            bestDistance = distance;
            found = true;
        }
    }

    if (! found)
        return pitch;

    // With 60 and 61 in key and 60 previous, pitch 60.6 keeps 60 (0.6 < 0.4 + 0.25); 60.7 moves to
    // 61.
    if (hasNote (previous) && std::abs (previous) < 1.0e6f
        && maskHas (mask, (int) previous)
        && std::abs (previous - pitch) < bestDistance + 0.25f)
        return previous;

    return (float) best;
}

int nextInKeyNote (int note, KeyMask mask) noexcept
{
    // Twelve steps meet each class once, ending on the note's own class an octave up.
    for (int n = note + 1; n <= note + 12; ++n)
        if (maskHas (mask, n))
            return n;
    return note + 12;
}

} // namespace lumeth::dsp
