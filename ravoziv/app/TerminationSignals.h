// SIGTERM (a logout, a shutdown of the machine, a service manager's stop) and SIGHUP (the
// terminal session that started it went away) end the terminal along the road File > Quit
// takes: the windows close (the desk is saved, the broker session logs out), the event loop
// ends and the logs are flushed. The signal is picked up by a watcher thread, not the GUI
// thread, so the end stays bounded even when the GUI thread is busy: past the grace period,
// or at a second signal, the process ends at once.
#pragma once

namespace quorvane {

// Installs the handlers once; later calls do nothing. graceMs is how long the normal quit
// may take after the first signal.
void installTerminationSignals(int graceMs = 15000);

// True once a signal asked the terminal to end; the entry checks it before its event loop
// runs, because a quit asked for before that would be lost.
bool terminationRequested();

// Runs the quit road (every window closed, then the event loop asked to end). Used by the
// watcher and by the entry for a request that came before the event loop ran.
void quitThroughWindows();

} // namespace quorvane
