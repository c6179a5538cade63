// Import of the platform's own crash reports (".ips": a JSON header line and a JSON body)
// into crash files of the in-process shape, so every crash is found in one folder.
#pragma once

class QString;

namespace quorvane {

// The folder the platform's crash reports are read from: "Library/Logs/DiagnosticReports"
// under the home folder (on Linux the fatal-signal handler writes its reports there).
QString platformCrashReportDir();

// Converts each new report of this application once; returns the crash files written.
int importPlatformCrashReports();

// Converts one report into `targetDir`; returns the written path, or "" when nothing was.
QString importIpsFileForTesting(const QString& reportPath, const QString& targetDir);

// Self-check of the crash store in `scratchDir`: prints one "crashreport:" line per check
// to standard error and returns the number of failed checks.
int crashReportSelfTest(const QString& scratchDir);

} // namespace quorvane
