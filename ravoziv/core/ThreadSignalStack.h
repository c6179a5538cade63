// An alternate signal stack for every thread of the process. A thread that runs its own
// stack out (a library walking a damaged structure without end) raises SIGSEGV with no stack
// left to run a handler on; without an alternate stack the kernel then ends the process at
// once and the fatal-signal report is never written. Only the thread that installed the
// report had one.
#pragma once

namespace quorvane {

// From now on, every thread started through pthread_create (Qt's, the standard library's,
// the engine's) gets its own alternate stack before it runs, unless it has one already (a
// sanitizer's); the calling thread is given one too. Later calls do nothing.
void giveEveryThreadASignalStack();

// Whether the calling thread has an alternate signal stack.
bool threadHasSignalStack();

} // namespace quorvane
