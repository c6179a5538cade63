// Start-up rules and registration; see StartupKicks.h.
#include "shell/startup/StartupKicks.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include "core/Translation.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"

namespace quorvane::startup {

namespace {

constexpr const char* kSkPhaseLabels[] = {"GENERIC", "PRE", "RTH", "EVENING", "WEEKEND", "HOLIDAY"};

} // namespace

int welcomeDayPhase(int64_t utcSec) {
    const NewYorkTime t = newYorkTime(utcSec);
    const unsigned day = t.weekday.c_encoding();
    const int m = t.minute;
    if (day == 6 || (day == 0 && m < 1080) || (day == 5 && m >= 1020))
        return Weekend;
    if (isUsMarketHoliday(static_cast<int>(t.date.year()), static_cast<int>(unsigned(t.date.month())),
                          static_cast<int>(unsigned(t.date.day()))))
        return Holiday;
    if (day == 0)
        return Generic;
    if (m >= 240 && m < 570)
        return Pre;
    if (m >= 570 && m < 960)
        return Rth;
    if (m >= 960 && m < 1200)
        return Evening;
    return Generic;
}

const char* welcomePhaseLabel(int phase) { return phase >= 0 && phase <= 5 ? kSkPhaseLabels[phase] : "GENERIC"; }

QList<StartupNotice> startupNotices(int tornHeal, int backedUpVersion, bool fixedDeskBackup) {
    QList<StartupNotice> notices;
    if (tornHeal == 2)
        notices.append({2, tr_("Workspace reset"),
                        tr_("The last exit was interrupted before your layout was safely saved, so I loaded the "
                            "default layout.")});
    else if (tornHeal == 1)
        notices.append({0, tr_("Workspace recovered"),
                        tr_("The last exit was interrupted, so I restored your previous saved layout.")});
    if (backedUpVersion > 0)
        notices.append({0, tr_("Previous workspace backed up"),
                        tr_("Your earlier layout was saved before this version reset it — Workspace ▸ Restore "
                            "Previous Workspace brings it back.")});
    if (fixedDeskBackup)
        notices.append({0, tr_("The terminal now opens on a fixed desk"),
                        tr_("Same layout every launch. Your previous arrangement was saved — Window ▸ Restore "
                            "Previous Workspace brings it back, and Preferences ▸ General ▸ Opening layout changes "
                            "or switches this off.")});
    return notices;
}

QString snapshotsFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("snapshots"));
}

void registerMainWindowStartup(AppCore& core) {
    // The restore runs again on a workspace import and queues the kicks again; their body
    // runs once per process, so the second run only logs.
    core.tables().restore.fill(RestoreStep::QueueStartupKicks, [](MainShellWindow& w) {
        QTimer::singleShot(0, &w, [win = &w] { win->deferStartupKicks(); });
    });
    ActionTargets::of(core).windowActions.insert(QStringLiteral("view.messageMonitor"),
                                                 [](MainShellWindow& w) { w.showMessageMonitor(); });
}

} // namespace quorvane::startup
