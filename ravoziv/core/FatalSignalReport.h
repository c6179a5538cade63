// Hard crashes (a bad memory access, an illegal instruction, an abort from a library) never
// reach the in-process crash logger. On macOS the system writes a crash report for them that
// the next start imports; here nothing would, so a fatal-signal handler writes a report of
// the same shape into the same folder, and the next start imports it like the system's own.
#pragma once

namespace quorvane {

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP and SIGABRT, with its own
// signal stack. Everything the handler needs (the report folder's pending file, version, the
// loaded images) is prepared here; the handler itself only calls write, rename, and the
// signal functions. After writing it hands the signal to the handler that was installed
// before (a sanitizer's, or the default one). Later calls do nothing.
void installFatalSignalReport();

// The in-process crash logger has written its own crash file for this crash: an abort that
// follows adds no second report.
void noteCrashFileWritten() noexcept;

// The process ends cleanly without running its exit handlers: its pending file goes now, as a
// normal exit's handler would remove it.
void endFatalSignalReportCleanly();

} // namespace quorvane
