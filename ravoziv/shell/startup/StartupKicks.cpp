// Start-up rules and registration; see StartupKicks.h.
#include "shell/startup/StartupKicks.h"

#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <iterator>

#include "core/Translation.h"
#include "market/SessionClock.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/ShellTables.h"
#include "shell/commands/ActionTargets.h"

namespace quorvane::startup {

namespace {

// Indexed by SessionPhase; a Sunday evening's reopen and the night have no label of their own.
constexpr const char* kSkPhaseLabels[] = {"GENERIC", "PRE", "RTH", "EVENING", "GENERIC", "WEEKEND", "HOLIDAY"};
static_assert(std::size(kSkPhaseLabels) == PhaseHoliday + 1);

} // namespace

const char* welcomePhaseLabel(SessionPhase phase) {
    return phase >= 0 && phase <= PhaseHoliday ? kSkPhaseLabels[phase] : "GENERIC";
}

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
                        tr_("Your earlier layout was saved before this version reset it — Window ▸ Restore "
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
