// The rules behind the window's deferred start-up kicks and first launch, as pure functions:
// the day phase the welcome is chosen by, the notices that tell the trader about a repaired
// or replaced workspace, and where cached snapshots are read from. The window's members that
// run them live in MainShellWindow_Startup.cpp beside this file.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvane {

class AppCore;
class MainShellWindow;

namespace startup {

enum WelcomePhase : int { Generic = 0, Pre = 1, Rth = 2, Evening = 3, Weekend = 4, Holiday = 5 };

// The welcome's day phase of an instant, on the New York wall clock.
int welcomeDayPhase(int64_t utcSec);
const char* welcomePhaseLabel(int phase);

struct StartupNotice {
    int severity = 0; // ToastManager severity
    QString title;
    QString message;
    bool operator==(const StartupNotice&) const = default;
};

// tornHeal: 0 clean, 1 recovered the previous save, 2 reset to the default layout.
QList<StartupNotice> startupNotices(int tornHeal, int backedUpVersion, bool fixedDeskBackup);

// Shows the notices about the trader's desk (a repaired, reset or replaced workspace) once the
// trader is on the desk: not while the sign-in gate or a modal window (the licence, the chooser,
// the tour) stands over it, where nobody could read them. Each stays until the trader clicks it.
void showNoticesOnDesk(MainShellWindow& window, const QList<StartupNotice>& notices);
// Whether the trader is on the desk: no sign-in gate shown, no modal window up.
bool traderOnDesk(const MainShellWindow& window);

// "snapshots" in the application data folder: never relative to the working directory, which
// is wherever the terminal was started from.
QString snapshotsFolder();

// The window's deferred kicks queued by the last restore stage, the message monitor command
// and the sign-in refetch's positions the shell itself owns.
void registerMainWindowStartup(AppCore& core);

} // namespace startup
} // namespace quorvane
