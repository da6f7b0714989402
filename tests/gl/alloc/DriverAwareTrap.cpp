#include "DriverAwareTrap.h"

#include "heap/HeapHooks.h"

#include <cstdlib>
#include <cstring>

#if ! defined(LUMETH_HEAP_HOOKS_OFF)
 #include <dlfcn.h>
 #include <execinfo.h>
 #include <link.h>
#endif

namespace lumeth::test::gltrap
{

#if defined(LUMETH_HEAP_HOOKS_OFF)

bool available() noexcept { return false; }
void arm() noexcept {}
Counts disarm() noexcept { return {}; }
std::string firstOwnCall() { return {}; }

#else

namespace
{
constexpr int maxFrames = 64;

thread_local bool armed = false;
// Set while note() runs, so that heap calls made by the backtrace return at once instead of
// recursing or being counted.
thread_local bool inHook = false;
thread_local Counts counts;
thread_local int firstDepth = 0;
// Only the pointer is kept, so every kind passed to note() has to be a string literal.
thread_local const char* firstKind = nullptr;
thread_local void* firstFrames[maxFrames];

// "runtime" is an interim answer: note() turns it into own or driver before it counts.
enum class Home { own, driver, runtime };

// Where the code at this address lives: the GL driver's libraries (and the
// compression library its shader cache calls), the
// shared runtime libraries (which both sides call), or anything else (the
// program itself, with JUCE linked in).
Home homeOf (void* address) noexcept
{
    // The module only, without a symbol search: the JIT allocates millions
    // of times while it compiles the shaders.
    dl_find_object found {};
    // Code in no known module counts as own, so an unclear call is reported rather than hidden.
    if (_dl_find_object (address, &found) != 0 || found.dlfo_link_map == nullptr
        || found.dlfo_link_map->l_name == nullptr)
        return Home::own;
    const char* name = found.dlfo_link_map->l_name;
    // Matches anywhere in the path, so a library under a /dri/ directory counts as driver whatever
    // its file name.
    for (const char* part : { "/dri/", "libGL", "libgallium", "libglapi", "libLLVM", "libEGL", "libdrm", "libgcc_s", "libzstd" })
        if (std::strstr (name, part) != nullptr)
            return Home::driver;
    for (const char* part : { "libstdc++", "libc.so", "libm.so" })
        if (std::strstr (name, part) != nullptr)
            return Home::runtime;
    return Home::own;
}

void warmUp() noexcept
{
    // The first backtrace() may load libgcc_s and allocate, so it is made here, before the thread
    // is armed.
    void* f[4];
    (void) backtrace (f, 4);
    dl_find_object found {};
    (void) _dl_find_object ((void*) &warmUp, &found);
}

// caller: the return address of the replaced function. The unwinder is only
// asked when the caller is not the driver: the unwinder itself frees memory
// (from libgcc_s, a driver home) while holding the lock it would need.
void note (const char* kind, void* caller) noexcept
{
    if (! armed || inHook)
        return;
    inHook = true;
    Home home = homeOf (caller);
    void* frames[maxFrames];
    int depth = 0;
    if (home != Home::driver)
    {
        depth = backtrace (frames, maxFrames);
        if (home == Home::runtime)
        {
            // When a string grows inside libstdc++, the caller is the runtime: a driver frame
            // further up makes the call the driver's, otherwise it stays own. The scan starts at 2
            // to pass over the innermost frames, and sees no further than maxFrames.
            home = Home::own;
            for (int i = 2; i < depth && home == Home::own; ++i)
                home = homeOf (frames[i]) == Home::driver ? Home::driver : Home::own;
        }
    }
    if (home == Home::driver)
        ++counts.driver;
    else
    {
        ++counts.own;
        if (firstKind == nullptr)
        {
            firstKind = kind;
            firstDepth = depth;
            std::memcpy (firstFrames, frames, sizeof (void*) * (size_t) depth);
        }
    }
    inHook = false;
}
} // namespace

} // namespace lumeth::test::gltrap

void lumeth::test::heap::onHeapCall (const char* kind, std::size_t, bool, void* caller) noexcept
{
    gltrap::note (kind, caller);
}

namespace lumeth::test::gltrap
{

bool available() noexcept { return true; }

void arm() noexcept
{
    warmUp();
    counts = {};
    firstKind = nullptr;
    firstDepth = 0;
    // Set last, so that nothing done to prepare is counted.
    armed = true;
}

Counts disarm() noexcept
{
    // The counts and the first call's stack stay readable until the next arm().
    armed = false;
    return counts;
}

std::string firstOwnCall()
{
    if (firstKind == nullptr)
        return {};
    std::string text = std::string ("first own heap call: ") + firstKind + "\n";
    if (char** symbols = backtrace_symbols (firstFrames, firstDepth))
    {
        for (int i = 1; i < firstDepth; ++i)
            text += std::string ("  ") + symbols[i] + "\n";
        // One block holds both the array and its strings, so a single free releases everything.
        std::free (symbols);
    }
    return text;
}

#endif

} // namespace lumeth::test::gltrap
