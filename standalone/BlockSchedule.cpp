/*
 * Hands out due blocks by moving one deadline along the caller's clock.
 */
#include "BlockSchedule.h"

#include <algorithm>

namespace lumeth::standalone
{

BlockSchedule::BlockSchedule (double periodSeconds, double startSeconds) noexcept
    : period (periodSeconds), next (startSeconds), lateLimit (std::max (catchUpSeconds, 2.0 * periodSeconds))
{
}

bool BlockSchedule::takeBlock (double now) noexcept
{
    if (now < next)
        return false;
    if (now - next > lateLimit)
        next = now;   // a stall: what it missed stays missed
    // Counts from the due time, not from now, so small delays don't add up.
    next += period;
    return true;
}

} // namespace lumeth::standalone
