#include "AllocationTrap.h"

#include "heap/HeapHooks.h"

#include <cstdlib>
#include <cstring>

#if ! defined(LUMETH_HEAP_HOOKS_OFF)
 #include <cxxabi.h>
 #include <execinfo.h>
#endif

namespace lumeth::test::trap
{

#if defined(LUMETH_HEAP_HOOKS_OFF)

bool available() noexcept { return false; }
void arm() noexcept {}
Counts disarm() noexcept { return {}; }
std::string firstCallReport() { return {}; }

#else

namespace
{
constexpr int maxFrames = 48;

// All trap state is per thread and constant-initialised: touching it from
// inside the allocator can itself never allocate.
thread_local bool armed = false;
thread_local bool inHook = false;
thread_local Counts counts;
thread_local const char* firstKind = nullptr;
thread_local std::size_t firstSize = 0;
thread_local int firstDepth = 0;
thread_local void* firstFrames[maxFrames];

// backtrace() loads the unwinder on first use, which allocates: do that once
// at start-up rather than inside the first trapped call.
struct WarmUp
{
    WarmUp() { void* f[4]; (void) backtrace (f, 4); }
} warmUp;

void note (const char* kind, std::size_t size, bool isRelease) noexcept
{
    if (! armed || inHook)
        return;

    inHook = true;
    if (isRelease)
        ++counts.releases;
    else
        ++counts.allocations;

    if (firstKind == nullptr)
    {
        firstKind = kind;
        firstSize = size;
        firstDepth = backtrace (firstFrames, maxFrames);
    }
    inHook = false;
}

// One line per frame: "module: function+offset", demangled where possible.
std::string describeFrame (const char* symbol)
{
    std::string line (symbol);
    const auto open = line.find ('(');
    const auto plus = line.find ('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return line;

    const auto mangled = line.substr (open + 1, plus - open - 1);
    int status = 0;
    char* demangled = abi::__cxa_demangle (mangled.c_str(), nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr)
        line = line.substr (0, open + 1) + demangled + line.substr (plus);
    std::free (demangled);
    return line;
}
} // namespace

} // namespace lumeth::test::trap

void lumeth::test::heap::onHeapCall (const char* kind, std::size_t size, bool isRelease, void*) noexcept
{
    trap::note (kind, size, isRelease);
}

namespace lumeth::test::trap
{

bool available() noexcept { return true; }

void arm() noexcept
{
    counts = {};
    firstKind = nullptr;
    firstSize = 0;
    firstDepth = 0;
    armed = true;
}

Counts disarm() noexcept
{
    armed = false;
    return counts;
}

std::string firstCallReport()
{
    if (firstKind == nullptr)
        return {};

    const bool wasArmed = armed;
    armed = false;

    std::string text = std::string ("first heap call on the armed thread: ") + firstKind
                       + " (" + std::to_string (firstSize) + " bytes)\n";
    if (char** symbols = backtrace_symbols (firstFrames, firstDepth))
    {
        // Frame 0 is note() itself; from frame 1, the hook and the replaced allocator.
        for (int i = 1; i < firstDepth; ++i)
            text += "  #" + std::to_string (i) + " " + describeFrame (symbols[i]) + "\n";
        std::free (symbols);
    }

    armed = wasArmed;
    return text;
}

#endif

} // namespace lumeth::test::trap
