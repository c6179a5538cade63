// The rules behind the window's deferred start-up kicks and first launch, as pure functions:
// the label the welcome's day part is logged by, the notices that tell the trader about a repaired
// or replaced workspace, and where cached snapshots are read from. The window's members that
// run them live in MainShellWindow_Startup.cpp beside this file.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

#include "market/SessionClock.h"

namespace quorvane {

class AppCore;
class ShellHost;

namespace startup {

// The welcome's log label of a day part (usDayPartAt): "GENERIC", "PRE", "RTH", "EVENING",
// "WEEKEND" or "HOLIDAY"; "GENERIC" for a closed night and for a number that is no phase.
const char* welcomePhaseLabel(SessionPhase phase);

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
void showNoticesOnDesk(ShellHost& window, const QList<StartupNotice>& notices);
// Whether the trader is on the desk: no sign-in gate shown, no modal window up.
bool traderOnDesk(const ShellHost& window);

// "snapshots" in the application data folder: never relative to the working directory, which
// is wherever the terminal was started from.
QString snapshotsFolder();

// The window's deferred kicks queued by the last restore stage, the message monitor command
// and the sign-in refetch's positions the shell itself owns.
void registerMainWindowStartup(AppCore& core);

} // namespace startup
} // namespace quorvane
