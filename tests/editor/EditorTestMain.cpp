#include "TestProcess.h"
#include "X11Threads.h"

// Every editor test process gets a HOME and a TMPDIR of its own.
int main (int argc, char** argv)
{
    lumeth::test::initialiseX11Threads();
    lumeth::test::keepGlDriverLoaded();
    return lumeth::test::runTestsAndRemove (argc, argv, lumeth::test::usePrivateHome ("lumeth-editor"));
}
