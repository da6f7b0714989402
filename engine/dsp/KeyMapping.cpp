#include "KeyMapping.h"

#include "KeyProfiles.h"

#include <algorithm>
#include <cmath>

namespace lumeth::dsp
{

float fitCost (const Chroma& chroma, const PitchMapping& offsets, KeyMask mask) noexcept
{
    float sum = 0.0f;
    for (float c : chroma)
        sum += c;

    // A silent class still weighs a little, so that with no evidence at all
    // the smallest movement and the least piling-up still decide.
    std::array<float, 12> weight {};
    for (int i = 0; i < 12; ++i)
        weight[(size_t) i] = (sum > 1e-9f ? chroma[(size_t) i] / sum : 0.0f) + 0.002f;

    std::array<float, 12> landed {};
    std::array<float, 12> strongest {};
    float movement = 0.0f;

    for (int i = 0; i < 12; ++i)
    {
        const float w = weight[(size_t) i];
        const auto t = (size_t) pitchClassOf (i + offsets[(size_t) i]);
        landed[t] += w;
        strongest[t] = std::max (strongest[t], w);
        movement += (float) std::abs (offsets[(size_t) i]) * w;
    }

    // Every class sharing an in-key target with a stronger one smears that
    // note: charge everything but the strongest arrival.
    float crowding = 0.0f;
    for (int t = 0; t < 12; ++t)
        if (maskHasClass (mask, t))
            crowding += landed[(size_t) t] - strongest[(size_t) t];

    return movement + 1.5f * crowding;
}

PitchMapping fitMapping (const Chroma& chroma, KeyMask mask) noexcept
{
    PitchMapping best {};
    if ((mask & 0x0FFFu) == 0)
        return best;

    // Runs of out-of-key classes, each starting right after an in-key class s.
    std::array<int, 12> runStart {};
    std::array<int, 12> runLength {};
    int numRuns = 0;

    for (int s = 0; s < 12; ++s)
    {
        if (! maskHasClass (mask, s) || maskHasClass (mask, s + 1))
            continue;

        int length = 0;
        while (! maskHasClass (mask, s + 1 + length))
            ++length;

        runStart[(size_t) numRuns] = s;
        runLength[(size_t) numRuns] = length;
        ++numRuns;
    }

    // Every combination of splits, the first run counting fastest. Split u of
    // a run sends its first u classes down and the rest up.
    std::array<int, 12> split {};
    PitchMapping offsets {};
    float bestCost = 1e30f;

    for (;;)
    {
        offsets.fill (0);
        for (int r = 0; r < numRuns; ++r)
        {
            const int s = runStart[(size_t) r];
            const int length = runLength[(size_t) r];
            const int u = split[(size_t) r];
            for (int m = 1; m <= length; ++m)
                offsets[(size_t) pitchClassOf (s + m)] = m <= u ? -m : length + 1 - m;
        }

        const float cost = fitCost (chroma, offsets, mask);
        if (cost < bestCost - 1e-6f)
        {
            bestCost = cost;
            best = offsets;
        }

        int r = 0;
        for (; r < numRuns; ++r)
        {
            if (++split[(size_t) r] <= runLength[(size_t) r])
                break;
            split[(size_t) r] = 0;
        }
        if (r == numRuns)
            break;
    }

    return best;
}

namespace
{
    int stepIndex (const std::array<int, 7>& steps, int semitones) noexcept
    {
        for (int k = 0; k < 7; ++k)
            if (steps[(size_t) k] == semitones)
                return k;
        return -1;
    }
}

PitchMapping moveMapping (KeyIndex key, KeyMask mask, int root) noexcept
{
    int n = 0;
    for (int c = 0; c < 12; ++c)
        n += maskHasClass (mask, c) ? 1 : 0;

    // Target tonic: the first in-mask class at or above the root.
    const int r0 = pitchClassOf (root);
    int h = r0;
    for (int i = 0; i < 12; ++i)
    {
        if (maskHasClass (mask, r0 + i))
        {
            h = pitchClassOf (r0 + i);
            break;
        }
    }

    // The mask read as a seven-note scale from h (only meaningful when n = 7).
    std::array<int, 7> degree {};
    if (n == 7)
    {
        int d = 0;
        for (int i = 0; i < 12; ++i)
            if (maskHasClass (mask, h + i))
                degree[(size_t) d++] = i;
    }

    int r = 0;
    int transpose = 0;
    const std::array<int, 7>& steps = key < 12 ? majorScaleSteps : minorScaleSteps;
    if (key >= 0)
    {
        r = key % 12;
        const int t = pitchClassOf (h - r);
        transpose = t < 6 ? t : t - 12; // a tritone goes down
    }

    const bool byDegree = key >= 0 && n == 7;

    PitchMapping out {};
    for (int j = 0; j < 12; ++j)
    {
        int c = transpose;

        if (byDegree)
        {
            const int k = stepIndex (steps, j);
            if (k >= 0)
            {
                c = degree[(size_t) k] - j + transpose;
            }
            else
            {
                // A chromatic note sits between two scale steps: go one
                // semitone below where the upper one lands, or one above where
                // the lower one lands, whichever stays in the mask.
                const int l = stepIndex (steps, (j + 1) % 12);
                const int m = stepIndex (steps, j - 1);
                if (l >= 0 && m >= 0)
                {
                    const int up = degree[(size_t) l] + (j == 11 ? 12 : 0) - j - 1 + transpose;
                    const int down = degree[(size_t) m] - j + 1 + transpose;
                    if (maskHasClass (mask, r + j + up))
                        c = up;
                    else if (maskHasClass (mask, r + j + down))
                        c = down;
                    else
                        c = up;
                }
            }
        }

        if (! maskHasClass (mask, r + j + c))
        {
            for (int i = 1; i <= 6; ++i)
            {
                const int lower = c - i;
                const int upper = c + i;
                const bool lowerFirst = std::abs (lower) <= std::abs (upper);
                const int first = lowerFirst ? lower : upper;
                const int second = lowerFirst ? upper : lower;
                if (maskHasClass (mask, r + j + first))
                {
                    c = first;
                    break;
                }
                if (maskHasClass (mask, r + j + second))
                {
                    c = second;
                    break;
                }
            }
        }

        out[(size_t) pitchClassOf (r + j)] = c;
    }

    return out;
}

} // namespace lumeth::dsp
