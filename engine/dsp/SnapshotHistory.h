#pragma once

#include "ParamSnapshot.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumeth::dsp
{

// The parameter snapshots of the latest blocks, each with the sample it took
// effect at, so that a path running behind the others can read the
// parameters as they were when its samples came in. Holds the newest
// `capacity` snapshots in a fixed ring: enough for `capacity` blocks of one
// sample each. Allocates nothing.
class SnapshotHistory
{
public:
    static constexpr int capacity = 512;

    // Forgets everything; `snapshot` holds from sample 0.
    void restart (const ParamSnapshot& snapshot) noexcept;

    // `snapshot` holds from sample `from` on (not before the newest one's).
    void record (std::int64_t from, const ParamSnapshot& snapshot) noexcept;

    // The snapshot that held at `sample`: the newest one recorded at or
    // before it, or the oldest one kept for a sample before all of them.
    const ParamSnapshot& at (std::int64_t sample) const noexcept;

private:
    struct Entry
    {
        std::int64_t from = 0;
        ParamSnapshot snapshot;
    };

    std::array<Entry, capacity> entries {};
    int newest = 0;   // index of the newest entry
    int count = 1;    // entries held, 1..capacity
};

} // namespace lumeth::dsp
