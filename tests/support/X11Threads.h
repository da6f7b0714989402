#pragma once

#if defined(__linux__)
 #include <dlfcn.h>
#endif

namespace lumeth::test
{

// A host makes Xlib thread-safe before it opens any window; JUCE does so by
// itself only in its own standalone programs. Test programs whose windows run
// OpenGL render threads stand in for the host here, before JUCE starts.
inline void initialiseX11Threads()
{
#if defined(__linux__)
    if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto initThreads = (int (*)()) dlsym (x11, "XInitThreads"))
            initThreads();
#endif
}

} // namespace lumeth::test
