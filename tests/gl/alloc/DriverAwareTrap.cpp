/*
 * Replaces the global heap functions and operators so that heap calls pass through a counter on
 * their way to glibc's allocator. Between arm() and disarm() the calling thread's calls are sorted
 * into own or driver by the module they came from, and the stack of the first own call is kept for
 * firstOwnCall(). This state is thread-local, so all three must run on the same thread, and
 * firstOwnCall() belongs after disarm() because it allocates itself. In sanitizer builds the
 * replacements are left out and these functions are stubs.
 */
#include "DriverAwareTrap.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LUMETH_GLTRAP_SANITIZED 1
#endif
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  // The condition above has its own #if because a preprocessor without __has_feature could not
  // parse it.
  #define LUMETH_GLTRAP_SANITIZED 1
 #endif
#endif

#if ! defined(LUMETH_GLTRAP_SANITIZED)
 #include <dlfcn.h>
 #include <execinfo.h>
 #include <link.h>
#endif

namespace lumeth::test::gltrap
{

#if defined(LUMETH_GLTRAP_SANITIZED)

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

#if ! defined(LUMETH_GLTRAP_SANITIZED)

// glibc's own entry points, declared by hand. Calling malloc or free from the replacements would
// lead back into them.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
using lumeth::test::gltrap::note;

// A macro, because in a helper function the built-in would give an address inside the replacement,
// not that of its caller.
#define LUMETH_CALLER __builtin_return_address (0)

void* take (const char* kind, void* caller, std::size_t size, std::size_t align = 0) noexcept
{
    note (kind, caller);
    // A size of zero becomes one byte, since operator new must return a non-null pointer even
    // then.
    return align == 0 ? __libc_malloc (size == 0 ? 1 : size) : __libc_memalign (align, size == 0 ? 1 : size);
}

void* takeOrThrow (const char* kind, void* caller, std::size_t size, std::size_t align = 0)
{
    if (void* p = take (kind, caller, size, align))
        return p;
    throw std::bad_alloc();
}

void give (void* p, void* caller) noexcept
{
    // Freeing null touches no heap, so it is not counted.
    if (p == nullptr)
        return;
    note ("free", caller);
    __libc_free (p);
}
} // namespace

extern "C"
{
void* malloc (std::size_t size) { return take ("malloc", LUMETH_CALLER, size); }
// Goes to glibc directly, which zeroes the memory and checks n * size for overflow.
void* calloc (std::size_t n, std::size_t size) { note ("calloc", LUMETH_CALLER); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size) { note ("realloc", LUMETH_CALLER); return __libc_realloc (p, size); }
void free (void* p) { give (p, LUMETH_CALLER); }
void* memalign (std::size_t align, std::size_t size) { return take ("memalign", LUMETH_CALLER, size, align); }
void* aligned_alloc (std::size_t align, std::size_t size) { return take ("aligned_alloc", LUMETH_CALLER, size, align); }
int posix_memalign (void** out, std::size_t align, std::size_t size)
{
    // Alignment 24 is refused (24 & 23 = 16), 16 passes (16 & 15 = 0). A refused request is not
    // counted.
    if (align < sizeof (void*) || (align & (align - 1)) != 0)
        return EINVAL;
    void* p = take ("posix_memalign", LUMETH_CALLER, size, align);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}

void* operator new (std::size_t n) { return takeOrThrow ("new", LUMETH_CALLER, n); }
void* operator new[] (std::size_t n) { return takeOrThrow ("new[]", LUMETH_CALLER, n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return take ("new", LUMETH_CALLER, n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return take ("new[]", LUMETH_CALLER, n); }
void* operator new (std::size_t n, std::align_val_t a) { return takeOrThrow ("new", LUMETH_CALLER, n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return takeOrThrow ("new[]", LUMETH_CALLER, n, (std::size_t) a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return take ("new", LUMETH_CALLER, n, (std::size_t) a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return take ("new[]", LUMETH_CALLER, n, (std::size_t) a); }

// Plain and aligned blocks come from the same glibc heap, so the forms below can ignore size and
// alignment. All of them are recorded as "free".
void operator delete (void* p) noexcept { give (p, LUMETH_CALLER); }
void operator delete[] (void* p) noexcept { give (p, LUMETH_CALLER); }
void operator delete (void* p, std::size_t) noexcept { give (p, LUMETH_CALLER); }
void operator delete[] (void* p, std::size_t) noexcept { give (p, LUMETH_CALLER); }
void operator delete (void* p, const std::nothrow_t&) noexcept { give (p, LUMETH_CALLER); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { give (p, LUMETH_CALLER); }
void operator delete (void* p, std::align_val_t) noexcept { give (p, LUMETH_CALLER); }
void operator delete[] (void* p, std::align_val_t) noexcept { give (p, LUMETH_CALLER); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { give (p, LUMETH_CALLER); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { give (p, LUMETH_CALLER); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { give (p, LUMETH_CALLER); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { give (p, LUMETH_CALLER); }

#endif
