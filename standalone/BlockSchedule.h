#pragma once

namespace lumeth::standalone
{

// When a clocked device's audio blocks are due: one a period from the start,
// never sooner. A block held back a little (a late wake-up) runs at once, so
// the time played keeps up with the clock; after a longer stall (the process
// stopped, a busy machine) the schedule starts again from the present, so no
// burst of blocks follows it.
class BlockSchedule
{
public:
    // A block later than this, or two periods when they are longer, is not
    // caught up.
    static constexpr double catchUpSeconds = 0.02;

    BlockSchedule (double periodSeconds, double startSeconds) noexcept;

    // True when a block is due at this time; it is then counted as run.
    bool takeBlock (double nowSeconds) noexcept;
    // The time the next block is due.
    double nextDue() const noexcept { return next; }

private:
    double period, next, lateLimit;
};

} // namespace lumeth::standalone
