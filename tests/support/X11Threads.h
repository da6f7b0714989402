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

// A host installs an X error handler of its own: without a window manager
// (a bare Xvfb) JUCE sets a property with a missing atom, which Xlib's
// default handler would make fatal. Test programs that stand in for a host
// open windows only after this.
inline void ignoreX11ErrorsLikeAHost()
{
#if defined(__linux__)
    using Handler = int (*) (void*, void*);
    if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto setHandler = (Handler (*) (Handler)) dlsym (x11, "XSetErrorHandler"))
            setHandler ([] (void*, void*) { return 0; });
#endif
}

// Mesa loads its software driver with dlopen and unloads it at exit, before
// LeakSanitizer looks: the driver's own lasting allocations would then show
// from an unknown module that no suppression can name. Keeping the driver
// loaded lets the suppression file name it.
inline void keepGlDriverLoaded()
{
#if defined(__linux__)
    for (const char* path : { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib64/dri/swrast_dri.so",
                              "/usr/lib/dri/swrast_dri.so" })
        if (dlopen (path, RTLD_NOW | RTLD_NODELETE) != nullptr)
            break;
#endif
}

} // namespace lumeth::test
