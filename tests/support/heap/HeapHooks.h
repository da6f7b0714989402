#pragma once

#include <cstddef>

// A test program's replacement of the global allocator (HeapHooks.cpp): every
// sized, aligned and nothrow form of operator new and delete, and the C heap
// functions (malloc, calloc, realloc, free and the aligned ones), so that
// JUCE's HeapBlock, FFT libraries and the standard containers are all seen.
// Everything is forwarded to glibc's allocator after one call of the hook
// below, which the program's allocation trap defines.
//
// Sanitizer builds own the heap functions: there the replacement is left out
// (LUMETH_HEAP_HOOKS_OFF) and the traps report themselves unavailable.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LUMETH_HEAP_HOOKS_OFF 1
#endif
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define LUMETH_HEAP_HOOKS_OFF 1
 #endif
#endif

namespace lumeth::test::heap
{

// Called on the calling thread before each heap call. kind names the
// function; size is the bytes asked for (0 for a release); caller is the
// return address of the replaced function. Must not allocate.
void onHeapCall (const char* kind, std::size_t size, bool isRelease, void* caller) noexcept;

} // namespace lumeth::test::heap
