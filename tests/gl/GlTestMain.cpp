#include "TestProcess.h"
#include "X11Threads.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace
{
// A bare Xvfb has no window manager, so some of the atoms JUCE asks for do
// not exist; a standalone JUCE program ignores such errors, and so do we.
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

// Every picture test process gets a HOME and a TMPDIR of its own before JUCE
// starts (CTest runs them in parallel), and runs as in demo mode with a
// picture snapshot one second into its first context: the log lines and the
// snapshot are part of what the tests look at.
int main (int argc, char** argv)
{
    // The render thread talks to the X server too, as in the standalone.
    lumeth::test::initialiseX11Threads();
    XSetErrorHandler (ignoreXError);

    const std::string home = lumeth::test::usePrivateHome ("lumeth-gl");
    if (! home.empty())
        setenv ("LUMETH_SNAP", (home + "/picture.png").c_str(), 1);
    setenv ("LUMETH_DEMO", "1", 1);
    setenv ("LUMETH_SNAP_AT", "1", 1);

    return lumeth::test::runTestsAndRemove (argc, argv, home);
}
