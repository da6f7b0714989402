#include "AllocationTrap.h"

#include "heap/HeapHooks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if ! defined(LUMETH_HEAP_HOOKS_OFF)
 #include <cxxabi.h>
 #if defined(_WIN32)
  #include <windows.h>
 #else
  #include <execinfo.h>
 #endif
#endif

namespace lumeth::test::trap
{

#if defined(LUMETH_HEAP_HOOKS_OFF)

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

// The trap's state, constant-initialised: touching it from inside the
// allocator can itself never allocate.
struct State
{
    bool armed = false;
    bool inHook = false;
    Counts counts;
    const char* firstKind = nullptr;
    std::size_t firstSize = 0;
    int firstDepth = 0;
    void* firstFrames[maxFrames] {};
};

#if defined(_WIN32)
// MinGW's thread_local is emulated and allocates on a thread's first touch,
// which inside the allocator recurses: there one record belongs to the thread
// that armed last, and every other thread sees none.
State armedState;
std::atomic<DWORD> owner { 0 };
State* thisThread() noexcept { return GetCurrentThreadId() == owner.load() ? &armedState : nullptr; }
void claim() noexcept { owner.store (GetCurrentThreadId()); }
#else
thread_local State threadState;
State* thisThread() noexcept { return &threadState; }
void claim() noexcept {}
#endif

// The calling thread's return addresses, innermost first. On Windows they are
// reported as addresses (the program carries no symbol table the system reads).
#if defined(_WIN32)
int captureFrames (void** frames, int max) noexcept { return (int) CaptureStackBackTrace (0, (DWORD) max, frames, nullptr); }
char** frameSymbols (void* const* frames, int depth)
{
    auto** lines = static_cast<char**> (std::calloc ((size_t) depth, sizeof (char*) + 24));
    if (lines != nullptr)
        for (int i = 0; i < depth; ++i)
        {
            lines[i] = reinterpret_cast<char*> (lines + depth) + 24 * i;
            std::snprintf (lines[i], 24, "%p", frames[i]);
        }
    return lines;
}
#else
int captureFrames (void** frames, int max) noexcept { return backtrace (frames, max); }
char** frameSymbols (void* const* frames, int depth) { return backtrace_symbols (frames, depth); }
#endif

// backtrace() loads the unwinder on first use, which allocates: do that once
// at start-up rather than inside the first trapped call.
struct WarmUp
{
    WarmUp() { void* f[4]; (void) captureFrames (f, 4); }
} warmUp;

void note (const char* kind, std::size_t size, bool isRelease) noexcept
{
    State* s = thisThread();
    if (s == nullptr || ! s->armed || s->inHook)
        return;

    s->inHook = true;
    if (isRelease)
        ++s->counts.releases;
    else
        ++s->counts.allocations;

    if (s->firstKind == nullptr)
    {
        s->firstKind = kind;
        s->firstSize = size;
        s->firstDepth = captureFrames (s->firstFrames, maxFrames);
    }
    s->inHook = false;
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
    claim();
    State& s = *thisThread();
    s.counts = {};
    s.firstKind = nullptr;
    s.firstSize = 0;
    s.firstDepth = 0;
    s.armed = true;
}

Counts disarm() noexcept
{
    State* s = thisThread();
    if (s == nullptr)
        return {};
    s->armed = false;
    return s->counts;
}

std::string firstCallReport()
{
    State* s = thisThread();
    if (s == nullptr || s->firstKind == nullptr)
        return {};

    const bool wasArmed = s->armed;
    s->armed = false;

    std::string text = std::string ("first heap call on the armed thread: ") + s->firstKind
                       + " (" + std::to_string (s->firstSize) + " bytes)\n";
    if (char** symbols = frameSymbols (s->firstFrames, s->firstDepth))
    {
        // Frame 0 is note() itself; from frame 1, the hook and the replaced allocator.
        for (int i = 1; i < s->firstDepth; ++i)
            text += "  #" + std::to_string (i) + " " + describeFrame (symbols[i]) + "\n";
        std::free (symbols);
    }

    s->armed = wasArmed;
    return text;
}

#endif

} // namespace lumeth::test::trap
