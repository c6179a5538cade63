// The updates and crash reports in the window: what MainShellWindow::buildMenuBar starts
// besides the menus. One update checker per window brings "Check for &Updates..." to life, adds
// "Roll Back to ..." while a previous build is kept, makes a silent check 8 s after the menus
// and offers what it finds (progress, Cancel, failures), saves the workspace before an install
// or rollback replaces the program, greets the first start of a new version with "Updated to",
// and runs the crash report pass 9 s after the menus.
#pragma once

#include <functional>

class QUrl;

namespace quorvane {

class AppCore;
class ShellHost;
class UpdateChecker;

void registerUpdates(AppCore& core);

// The window's checker, or null before its menus were built.
UpdateChecker* updateCheckerOf(const ShellHost& window);

// Tests shorten the two start-up delays (8 000 and 9 000 ms) and play the browser an update
// without a digest is handed to; null restores each.
void setUpdateStartDelaysForTesting(int silentCheckMs, int crashPassMs);
void setUpdateBrowserForTesting(std::function<bool(const QUrl&)> opener);

} // namespace quorvane
