/*
 * Keeps snapshots in a ring ordered by start sample; record writes at the newest end and at
 * searches back from there.
 */
#include "SnapshotHistory.h"

#include <cstddef>

namespace lumeth::dsp
{

void SnapshotHistory::restart (const ParamSnapshot& snapshot) noexcept
{
    newest = 0;
    count = 1;
    entries[0] = { 0, snapshot };
}

void SnapshotHistory::record (std::int64_t from, const ParamSnapshot& snapshot) noexcept
{
    // A second snapshot for the same sample replaces the first.
    if (entries[(std::size_t) newest].from >= from)
    {
        // The entry keeps its own start sample, so the order holds even for an earlier from.
        entries[(std::size_t) newest].snapshot = snapshot;
        return;
    }

    newest = (newest + 1) % capacity;
    entries[(std::size_t) newest] = { from, snapshot };
    if (count < capacity)
        ++count;
}

const ParamSnapshot& SnapshotHistory::at (std::int64_t sample) const noexcept
{
    int i = newest;
    // At most count - 1 steps back, which ends at the oldest entry. With entries from 0, 64 and
    // 128, sample 100 gets the one from 64.
    for (int n = 1; n < count && entries[(std::size_t) i].from > sample; ++n)
        i = (i + capacity - 1) % capacity;
    return entries[(std::size_t) i].snapshot;
}

} // namespace lumeth::dsp
