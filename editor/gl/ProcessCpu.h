#pragma once

namespace lumeth::gl
{

// The CPU time the whole process has used, every thread together, in
// seconds: what a software rasteriser's threads worked, not the time they
// waited for a core. Never blocks.
double processCpuSeconds() noexcept;

} // namespace lumeth::gl
