/*
 * Counts the heap calls a thread makes between arm() and disarm(), and keeps a backtrace of the
 * first one. The C heap functions and the C++ operators new and delete are replaced for the whole
 * program; each replacement reports to note() and then goes straight to glibc's internal
 * allocator. The state is per thread, so arming, disarming and reading the report belong on the
 * same thread, and calls on other threads are not counted. In sanitizer builds nothing is replaced
 * and the trap reports itself as unavailable.
 */
#include "AllocationTrap.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  // Sanitizers bring their own malloc and operator new, which the replacements below would collide
  // with.
  #define LUMETH_TRAP_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LUMETH_TRAP_SANITIZED 1
#endif

#if ! defined(LUMETH_TRAP_SANITIZED)
 #include <cxxabi.h>
 #include <execinfo.h>
#endif

namespace lumeth::test::trap
{

#if defined(LUMETH_TRAP_SANITIZED)

// Callers need this answer: the zero counts from the stub disarm() say nothing about the code
// under test.
bool available() noexcept { return false; }
void arm() noexcept {}
Counts disarm() noexcept { return {}; }
std::string firstCallReport() { return {}; }

#else

namespace
{
// Deeper stacks are cut off here; the innermost frames, nearest the heap call, are the ones kept.
constexpr int maxFrames = 48;

// All trap state is per thread and constant-initialised: touching it from
// inside the allocator can itself never allocate.
thread_local bool armed = false;
// Set while note() works, so that a heap call made by backtrace() is neither counted nor able to
// recurse.
thread_local bool inHook = false;
thread_local Counts counts;
// Points at a string literal from one of the replacements, so nothing has to be copied. Null means
// no call has been trapped since arm().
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

// Called by each replacement before the real heap call, so a request that then fails is counted as
// well. On a thread that is not armed it returns at once.
void note (const char* kind, std::size_t size, bool isRelease) noexcept
{
    if (! armed || inHook)
        return;

    inHook = true;
    if (isRelease)
        ++counts.releases;
    else
        ++counts.allocations;

    // Only the first call pays for a backtrace; later ones just raise a count.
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
    // The search for '+' starts at the bracket because module names can contain one. In
    // "libstdc++.so.6(_Znwm+0x1c)" the bracket is at 14 and the right '+' at 20, which leaves
    // "_Znwm", shown as "operator new(unsigned long)".
    const auto plus = line.find ('+', open == std::string::npos ? 0 : open);
    // Without a symbol name glibc prints "(+0x1234)", where '+' directly follows the bracket; such
    // lines are returned as they are.
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1)
        return line;

    const auto mangled = line.substr (open + 1, plus - open - 1);
    int status = 0;
    char* demangled = abi::__cxa_demangle (mangled.c_str(), nullptr, nullptr, &status);
    // Plain C names such as "main" are not mangled names, so the demangler reports an error and
    // the line stays unchanged.
    if (status == 0 && demangled != nullptr)
        line = line.substr (0, open + 1) + demangled + line.substr (plus);
    std::free (demangled);
    return line;
}
} // namespace

bool available() noexcept { return true; }

void arm() noexcept
{
    // The old frames need no clearing, because firstDepth = 0 marks them as unused.
    counts = {};
    firstKind = nullptr;
    firstSize = 0;
    firstDepth = 0;
    armed = true;
}

// Counts and first call stay readable after this, until the next arm().
Counts disarm() noexcept
{
    armed = false;
    return counts;
}

std::string firstCallReport()
{
    if (firstKind == nullptr)
        return {};

    // Building the text allocates, and those calls would be counted if the thread were still
    // armed; the former state is put back at the end.
    const bool wasArmed = armed;
    armed = false;

    std::string text = std::string ("first heap call on the armed thread: ") + firstKind
                       + " (" + std::to_string (firstSize) + " bytes)\n";
    // The array and its strings are one malloc block, so a single free releases them all. On null
    // the report is just the headline.
    if (char** symbols = backtrace_symbols (firstFrames, firstDepth))
    {
        // Frame 0 is note() itself, frame 1 the replaced allocator.
        for (int i = 1; i < firstDepth; ++i)
            text += "  #" + std::to_string (i) + " " + describeFrame (symbols[i]) + "\n";
        std::free (symbols);
    }

    armed = wasArmed;
    return text;
}

#endif

} // namespace lumeth::test::trap

#if ! defined(LUMETH_TRAP_SANITIZED)

// glibc's own allocator, underneath every replaced function.
extern "C"
{
// The replacements must call these and not malloc or free, which would lead back into the
// replacements and count a call twice.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
using lumeth::test::trap::note;

void* allocateOrThrow (const char* kind, std::size_t size)
{
    note (kind, size, false);
    // operator new must return a non-null pointer even for zero bytes, so a request for 0 asks for
    // 1.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (const char* kind, std::size_t size, std::align_val_t align)
{
    note (kind, size, false);
    if (void* p = __libc_memalign ((std::size_t) align, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateNoThrow (const char* kind, std::size_t size) noexcept
{
    note (kind, size, false);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAlignedNoThrow (const char* kind, std::size_t size, std::align_val_t align) noexcept
{
    note (kind, size, false);
    return __libc_memalign ((std::size_t) align, size == 0 ? 1 : size);
}

// Serves plain and aligned blocks alike, since __libc_free takes both. Deleting null is no heap
// release and is not counted. The size is reported as 0 because most forms of delete do not know
// it.
void release (const char* kind, void* p) noexcept
{
    if (p == nullptr)
        return;
    note (kind, 0, true);
    __libc_free (p);
}
} // namespace

// C heap functions: JUCE's HeapBlock, MidiBuffer and AudioBuffer use these.
extern "C"
{
void* malloc (std::size_t size)
{
    note ("malloc", size, false);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    // The product is just for the report; glibc gets both factors and does its own overflow check.
    note ("calloc", count * size, false);
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    // Shrinking a block to zero bytes frees it and counts as a release. Any other call counts as
    // one allocation, whether or not the block moves.
    note ("realloc", size, size == 0 && p != nullptr);
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p == nullptr)
        return;
    note ("free", 0, true);
    __libc_free (p);
}

void* memalign (std::size_t align, std::size_t size)
{
    note ("memalign", size, false);
    return __libc_memalign (align, size);
}

void* aligned_alloc (std::size_t align, std::size_t size)
{
    note ("aligned_alloc", size, false);
    return __libc_memalign (align, size);
}

int posix_memalign (void** out, std::size_t align, std::size_t size)
{
    note ("posix_memalign", size, false);
    // The alignment must be a power of two and at least a pointer's size: 32 & 31 is 0 and passes,
    // 24 & 23 is 16 and is refused. The result is returned as an error code, and *out is written
    // only on success.
    if (align < sizeof (void*) || (align & (align - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (align, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}

// The C++ allocation functions, every replaceable form.
void* operator new (std::size_t n) { return allocateOrThrow ("operator new", n); }
// The default array and nothrow forms forward to the plain one. Replacing each separately lets the
// report name the form that was really called.
void* operator new[] (std::size_t n) { return allocateOrThrow ("operator new[]", n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow ("operator new (nothrow)", n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow ("operator new[] (nothrow)", n); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow ("operator new (aligned)", n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow ("operator new[] (aligned)", n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow ("operator new (aligned, nothrow)", n, a); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow ("operator new[] (aligned, nothrow)", n, a); }

void operator delete (void* p) noexcept { release ("operator delete", p); }
void operator delete[] (void* p) noexcept { release ("operator delete[]", p); }
// The size and alignment arguments of the forms below are ignored: the allocator finds the block
// from its pointer.
void operator delete (void* p, std::size_t) noexcept { release ("operator delete (sized)", p); }
void operator delete[] (void* p, std::size_t) noexcept { release ("operator delete[] (sized)", p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release ("operator delete (nothrow)", p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release ("operator delete[] (nothrow)", p); }
void operator delete (void* p, std::align_val_t) noexcept { release ("operator delete (aligned)", p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release ("operator delete[] (aligned)", p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release ("operator delete (sized, aligned)", p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release ("operator delete[] (sized, aligned)", p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release ("operator delete (aligned, nothrow)", p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release ("operator delete[] (aligned, nothrow)", p); }

#endif
