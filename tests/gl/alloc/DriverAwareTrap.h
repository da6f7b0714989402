#pragma once

#include <string>

// An allocation trap for the render thread. Like the audio path's trap it
// sits on the replaced global allocator (support/heap/HeapHooks.cpp) and
// counts the heap calls of the armed thread, but it leaves out the calls made inside the OpenGL driver (called
// from the driver's libraries, or from the runtime with a driver frame on the
// stack): Mesa's software rasteriser allocates while it draws, which is not
// the picture's doing.
namespace lumeth::test::gltrap
{

struct Counts
{
    long own = 0;      // heap calls of the program's own code
    long driver = 0;   // heap calls inside the GL driver
};

bool available() noexcept;   // false in sanitizer builds
void arm() noexcept;
Counts disarm() noexcept;

// Call stack of the first own heap call since arm(), empty when none.
std::string firstOwnCall();

} // namespace lumeth::test::gltrap
