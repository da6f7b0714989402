#pragma once

namespace lumeth::upd
{

// Blocks, on the calling thread and the threads it starts, every signal that
// can arrive from outside: the host's handlers then run on its own threads,
// and a handler that does not restart system calls cannot break a network
// wait here. Signals raised by a fault on this thread (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) stay deliverable. Does nothing
// where the system has no POSIX signals.
void blockOutsideSignals();

} // namespace lumeth::upd
