// In-process crash files: the terminate path and Qt's fatal and critical messages write a
// small report (with the redacted trace ring for the fatal paths) next to the log.
#pragma once

class QString;

namespace quorvane {

// Installs the terminate handler and the Qt message handler; later calls do nothing.
void installCrashLogger();

// Folder that holds the crash files (the same "logs" folder as the log file).
QString crashLogDir();

} // namespace quorvane
