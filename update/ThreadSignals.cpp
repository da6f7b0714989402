/*
 * Masks signals for the calling thread by starting from a full set and removing the fault ones.
 */
#include "ThreadSignals.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <pthread.h>
 #include <signal.h>
#endif

namespace lumeth::upd
{

void blockOutsideSignals()
{
   #if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    sigset_t blocked;
    sigfillset (&blocked);
    for (const int fault : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT })
        sigdelset (&blocked, fault);
    // SIG_BLOCK adds to the mask already in force.
    pthread_sigmask (SIG_BLOCK, &blocked, nullptr);
   #endif
}

} // namespace lumeth::upd
