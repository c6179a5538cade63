// How long a launch takes until the trader sees the window: logs the time from the process's
// start to the main window's first painted frame, once per run.
#pragma once

class QWidget;

namespace quorvane {

// Milliseconds since the process started (from the kernel's record of it, in steps of its clock
// tick), or since the first call when that record cannot be read.
double msSinceLaunch();

// Logs "Startup: first frame painted after ..." when `window` (or anything in it) has painted
// for the first time; `windowBuiltMs` is how long building the window took.
void logFirstFrame(QWidget* window, double windowBuiltMs);

} // namespace quorvane
