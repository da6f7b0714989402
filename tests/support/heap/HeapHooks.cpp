// The replaced global allocator of a test program with an allocation trap;
// see HeapHooks.h.

#include "HeapHooks.h"

#include <cerrno>
#include <new>

#if ! defined(LUMETH_HEAP_HOOKS_OFF)

// glibc's own allocator, underneath every replaced function.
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
using lumeth::test::heap::onHeapCall;

// The return address of the replaced function that expands this.
#define LUMETH_CALLER __builtin_return_address (0)

void* allocateOrThrow (const char* kind, std::size_t size, void* caller)
{
    onHeapCall (kind, size, false, caller);
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (const char* kind, std::size_t size, std::align_val_t align, void* caller)
{
    onHeapCall (kind, size, false, caller);
    if (void* p = __libc_memalign ((std::size_t) align, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateNoThrow (const char* kind, std::size_t size, void* caller) noexcept
{
    onHeapCall (kind, size, false, caller);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAlignedNoThrow (const char* kind, std::size_t size, std::align_val_t align, void* caller) noexcept
{
    onHeapCall (kind, size, false, caller);
    return __libc_memalign ((std::size_t) align, size == 0 ? 1 : size);
}

void release (const char* kind, void* p, void* caller) noexcept
{
    if (p == nullptr)
        return;
    onHeapCall (kind, 0, true, caller);
    __libc_free (p);
}
} // namespace

// C heap functions: JUCE's HeapBlock, MidiBuffer and AudioBuffer use these.
extern "C"
{
void* malloc (std::size_t size)
{
    onHeapCall ("malloc", size, false, LUMETH_CALLER);
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    onHeapCall ("calloc", count * size, false, LUMETH_CALLER);
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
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
void* operator new (std::size_t n) { return allocateOrThrow ("operator new", n, LUMETH_CALLER); }
void* operator new[] (std::size_t n) { return allocateOrThrow ("operator new[]", n, LUMETH_CALLER); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow ("operator new (nothrow)", n, LUMETH_CALLER); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return allocateNoThrow ("operator new[] (nothrow)", n, LUMETH_CALLER); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow ("operator new (aligned)", n, a, LUMETH_CALLER); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateAlignedOrThrow ("operator new[] (aligned)", n, a, LUMETH_CALLER); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow ("operator new (aligned, nothrow)", n, a, LUMETH_CALLER); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedNoThrow ("operator new[] (aligned, nothrow)", n, a, LUMETH_CALLER); }

void operator delete (void* p) noexcept { release ("operator delete", p, LUMETH_CALLER); }
void operator delete[] (void* p) noexcept { release ("operator delete[]", p, LUMETH_CALLER); }
void operator delete (void* p, std::size_t) noexcept { release ("operator delete (sized)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::size_t) noexcept { release ("operator delete[] (sized)", p, LUMETH_CALLER); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release ("operator delete (nothrow)", p, LUMETH_CALLER); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release ("operator delete[] (nothrow)", p, LUMETH_CALLER); }
void operator delete (void* p, std::align_val_t) noexcept { release ("operator delete (aligned)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::align_val_t) noexcept { release ("operator delete[] (aligned)", p, LUMETH_CALLER); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release ("operator delete (sized, aligned)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release ("operator delete[] (sized, aligned)", p, LUMETH_CALLER); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release ("operator delete (aligned, nothrow)", p, LUMETH_CALLER); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release ("operator delete[] (aligned, nothrow)", p, LUMETH_CALLER); }

#endif
