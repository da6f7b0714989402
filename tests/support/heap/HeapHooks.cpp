// The replaced global allocator of a test program with an allocation trap;
// see HeapHooks.h.

#include "HeapHooks.h"

#include <cerrno>
#include <new>

#if ! defined(LUMETH_HEAP_HOOKS_OFF)

// The system's own allocator, underneath every replaced function: glibc's
// internal names on Linux; on Windows the C runtime DLL's functions, looked up
// once (every other piece of this program links statically and so calls the
// replacements below).
#if defined(_WIN32)
 #include <windows.h>
namespace
{
// Constant-initialised pointers, filled on first use: no guarded static,
// whose lock could itself reach the heap.
template <typename Fn>
Fn runtimeFunction (Fn& slot, const char* name) noexcept
{
    // The address is looked up while slot is still null and kept there, so later calls skip the
    // lookup. Asking the DLL by name matters: a plain call to malloc here would land in the
    // replacement below and recurse.
    if (slot == nullptr)
        slot = reinterpret_cast<Fn> (reinterpret_cast<void*> (GetProcAddress (GetModuleHandleA ("msvcrt.dll"), name)));
    return slot;
}
using Malloc = void* (*) (std::size_t);
using Calloc = void* (*) (std::size_t, std::size_t);
using Realloc = void* (*) (void*, std::size_t);
using Free = void (*) (void*);
using AlignedMalloc = void* (*) (std::size_t, std::size_t);
// Being constant-initialised, these are null before any static constructor runs, so an allocation
// made during start-up finds null and does the lookup.
Malloc crtMalloc = nullptr;
Calloc crtCalloc = nullptr;
Realloc crtRealloc = nullptr;
Free crtFree = nullptr, crtAlignedFree = nullptr;
AlignedMalloc crtAlignedMalloc = nullptr;

// These wrappers take glibc's names so that the replacements below need no platform branches of
// their own.
void* __libc_malloc (std::size_t n) { return runtimeFunction (crtMalloc, "malloc") (n); }
void* __libc_calloc (std::size_t c, std::size_t n) { return runtimeFunction (crtCalloc, "calloc") (c, n); }
void* __libc_realloc (void* p, std::size_t n) { return runtimeFunction (crtRealloc, "realloc") (p, n); }
void __libc_free (void* p) { runtimeFunction (crtFree, "free") (p); }
// Aligned blocks have their own release on Windows.
void* alignedAllocate (std::size_t align, std::size_t n) { return runtimeFunction (crtAlignedMalloc, "_aligned_malloc") (n, align); }
// A block from _aligned_malloc must go back through _aligned_free; the runtime's plain free would
// corrupt the heap. This is why aligned blocks keep a separate release path throughout.
void alignedRelease (void* p) { runtimeFunction (crtAlignedFree, "_aligned_free") (p); }
}
#else
// C linkage makes these declarations bind to glibc's own symbols, which stay reachable although
// malloc and the others are replaced in this program.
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
// glibc's memalign blocks are released by its ordinary free, so both release paths end in the same
// call here.
void* alignedAllocate (std::size_t align, std::size_t n) { return __libc_memalign (align, n); }
void alignedRelease (void* p) { __libc_free (p); }
}
#endif

namespace
{
using lumeth::test::heap::onHeapCall;

// The return address of the replaced function that expands this.
#define LUMETH_CALLER __builtin_return_address (0)

// The hook is told the size as requested, before the adjustment below: new of 0 bytes reports 0
// and allocates 1. The caller's address comes in as an argument because, read in here, it would
// point into operator new instead of the code that used it.
void* allocateOrThrow (const char* kind, std::size_t size, void* caller)
{
    onHeapCall (kind, size, false, caller);
    // operator new must return a non-null pointer even for size 0, while malloc (0) may return
    // null, which would be taken for a failure here.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Blocks from here must be given back through releaseAligned, never release, because the two
// differ on Windows.
void* allocateAlignedOrThrow (const char* kind, std::size_t size, std::align_val_t align, void* caller)
{
    onHeapCall (kind, size, false, caller);
    if (void* p = alignedAllocate ((std::size_t) align, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// A failed allocation comes back as null, as the nothrow forms promise.
void* allocateNoThrow (const char* kind, std::size_t size, void* caller) noexcept
{
    onHeapCall (kind, size, false, caller);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAlignedNoThrow (const char* kind, std::size_t size, std::align_val_t align, void* caller) noexcept
{
    onHeapCall (kind, size, false, caller);
    return alignedAllocate ((std::size_t) align, size == 0 ? 1 : size);
}

// Releasing null does no heap work, so it returns before the hook and a trap doesn't count it.
void release (const char* kind, void* p, void* caller) noexcept
{
    if (p == nullptr)
        return;
    onHeapCall (kind, 0, true, caller);
    __libc_free (p);
}

// The counterpart of both aligned allocation helpers, with the same silence on null as release.
void releaseAligned (const char* kind, void* p, void* caller) noexcept
{
    if (p == nullptr)
        return;
    onHeapCall (kind, 0, true, caller);
    alignedRelease (p);
}
} // namespace

// C heap functions: JUCE's HeapBlock, MidiBuffer and AudioBuffer use these.
extern "C"
{
void* malloc (std::size_t size)
{
    // Unlike operator new, a size of 0 is passed on unchanged, since C lets malloc return null for
    // it.
    onHeapCall ("malloc", size, false, LUMETH_CALLER);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    // The product is just for the report. The allocator receives both factors, so its own overflow
    // check still applies.
    onHeapCall ("calloc", count * size, false, LUMETH_CALLER);
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    // Reported as a release when a real block is resized to 0, which glibc treats as a free.
    // realloc (nullptr, 64) and a resize from 64 to 128 both report as allocations.
    onHeapCall ("realloc", size, size == 0 && p != nullptr, LUMETH_CALLER);
    return __libc_realloc (p, size);
}

void free (void* p)
{
    if (p == nullptr)
        return;
    onHeapCall ("free", 0, true, LUMETH_CALLER);
    __libc_free (p);
}

// Windows' headers declare _aligned_malloc as the runtime DLL's import, so
// callers reach it past any replacement; this program's own aligned blocks
// come from the aligned operator new above.
#if ! defined(_WIN32)
void* memalign (std::size_t align, std::size_t size)
{
    onHeapCall ("memalign", size, false, LUMETH_CALLER);
    return __libc_memalign (align, size);
}

void* aligned_alloc (std::size_t align, std::size_t size)
{
    onHeapCall ("aligned_alloc", size, false, LUMETH_CALLER);
    return __libc_memalign (align, size);
}

int posix_memalign (void** out, std::size_t align, std::size_t size)
{
    onHeapCall ("posix_memalign", size, false, LUMETH_CALLER);
    // The alignment must be a power of two and at least a pointer's size. With 8-byte pointers, 16
    // passes (16 & 15 is 0), 24 fails (24 & 23 is 16) and 4 is too small. The hook has already
    // seen the request by then, and *out stays untouched on either error.
    if (align < sizeof (void*) || (align & (align - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (align, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
#endif
}

// The C++ allocation functions, every replaceable form.
void* operator new (std::size_t n) { return allocateOrThrow ("operator new", n, LUMETH_CALLER); }
// The array forms call the helper directly instead of operator new, so one expression gives one
// hook call, with its own kind and the address of the code that asked.
void* operator new[] (std::size_t n) { return allocateOrThrow ("operator new[]", n, LUMETH_CALLER); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow ("operator new (nothrow)", n, LUMETH_CALLER); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow ("operator new[] (nothrow)", n, LUMETH_CALLER); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow ("operator new (aligned)", n, a, LUMETH_CALLER); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow ("operator new[] (aligned)", n, a, LUMETH_CALLER); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow ("operator new (aligned, nothrow)", n, a, LUMETH_CALLER); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow ("operator new[] (aligned, nothrow)", n, a, LUMETH_CALLER); }

void operator delete (void* p) noexcept { release ("operator delete", p, LUMETH_CALLER); }
void operator delete[] (void* p) noexcept { release ("operator delete[]", p, LUMETH_CALLER); }
// The size is ignored, since the allocator finds a block's size from its address.
void operator delete (void* p, std::size_t) noexcept { release ("operator delete (sized)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::size_t) noexcept { release ("operator delete[] (sized)", p, LUMETH_CALLER); }
// The language calls the nothrow deletes itself, when a constructor throws inside a nothrow new
// expression.
void operator delete (void* p, const std::nothrow_t&) noexcept { release ("operator delete (nothrow)", p, LUMETH_CALLER); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release ("operator delete[] (nothrow)", p, LUMETH_CALLER); }
void operator delete (void* p, std::align_val_t) noexcept { releaseAligned ("operator delete (aligned)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseAligned ("operator delete[] (aligned)", p, LUMETH_CALLER); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned ("operator delete (sized, aligned)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { releaseAligned ("operator delete[] (sized, aligned)", p, LUMETH_CALLER); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned ("operator delete (aligned, nothrow)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned ("operator delete[] (aligned, nothrow)", p, LUMETH_CALLER); }

#endif
