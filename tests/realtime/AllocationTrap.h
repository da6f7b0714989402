#pragma once

#include <cstddef>
#include <string>

// A process-wide allocation trap, on the replaced global allocator of
// support/heap/HeapHooks.cpp, which its program links.
//
// While the calling thread is armed, each heap call on that thread is
// counted, and the call stack of the first one is kept for the report.
// Other threads are never counted: only the armed (audio) thread matters.
namespace lumeth::test::trap
{

struct Counts
{
    long allocations = 0;   // new, new[], malloc, calloc, realloc, aligned forms
    long releases = 0;      // delete, delete[], free, realloc to size 0

    long total() const noexcept { return allocations + releases; }
};

// False in sanitizer builds, whose runtime owns the heap functions: the trap
// is then left out and the tests that need it skip.
bool available() noexcept;

// Arms the calling thread; counts start from zero and the first stack is
// forgotten. disarm() returns what was counted since arm().
void arm() noexcept;
Counts disarm() noexcept;

// The call stack and kind of the first call counted since the last arm(), as
// text (symbol names where the binary exports them). Empty when none.
std::string firstCallReport();

// Arms the calling thread for the lifetime of the object.
class Armed
{
public:
    Armed() noexcept { arm(); }
    ~Armed() { if (! done) disarm(); }
    Counts release() noexcept { done = true; return disarm(); }

    Armed (const Armed&) = delete;
    Armed& operator= (const Armed&) = delete;

private:
    bool done = false;
};

} // namespace lumeth::test::trap
