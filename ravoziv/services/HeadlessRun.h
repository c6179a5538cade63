// Whether this process is a headless or harness run, in which the account services stay
// quiet: no presence, no crash logs listed or sent.
#pragma once

namespace quorvane {

// QT_QPA_PLATFORM contains "offscreen" (any letter case) or QUORVANE_NO_LIVE_REFRESH is set;
// read each time, so a test can change it.
bool isHeadlessOrHarnessRun();

} // namespace quorvane
