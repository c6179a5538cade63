// Start-up rules and registration; see StartupKicks.h.
#include "shell/startup/StartupKicks.h"

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <QStandardPaths>
#include <QTimer>

#include <iterator>
#include <memory>

#include "core/Translation.h"
#include "market/SessionClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/commands/ActionTargets.h"
#include "shell/windows/LoginGate.h"
#include "shell/windows/SignInGateWiring.h"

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

bool traderOnDesk(const ShellHost& window) {
    if (const LoginGate* gate = madeSignInGateOf(window); gate && gate->isVisible())
        return false;
    return QApplication::activeModalWidget() == nullptr;
}

void showNoticesOnDesk(ShellHost& window, const QList<StartupNotice>& notices) {
    if (notices.isEmpty())
        return;
    // Asked again when the sign-in state or the focused window changes (a gate or a dialog
    // closing hands the focus back to the desk); shown once, then the waiter goes.
    auto* waiter = new QObject(&window);
    auto shown = std::make_shared<bool>(false);
    const auto tryShow = [waiter, shown, win = &window, notices] {
        if (*shown || !traderOnDesk(*win))
            return;
        *shown = true;
        for (const StartupNotice& n : notices)
            ToastManager::instance().pushUntilRead(static_cast<ToastManager::Severity>(n.severity), n.title, n.message);
        waiter->deleteLater();
    };
    if (SignInService* service = SignInService::find(window.core()))
        QObject::connect(service, &SignInService::signedInChanged, waiter, [waiter, tryShow] {
            // The gate follows the same signal; it has hidden by the time the loop turns.
            QTimer::singleShot(0, waiter, [tryShow] { tryShow(); });
        });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, waiter, [tryShow](QWindow*) { tryShow(); });
    tryShow();
}

QString snapshotsFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("snapshots"));
}

void registerMainWindowStartup(AppCore& core) {
    // The restore runs again on a workspace import and queues the kicks again; their body
    // runs once per process, so the second run only logs.
    core.tables().restore.fill(RestoreStep::QueueStartupKicks, [](ShellHost& w) {
        QTimer::singleShot(0, &w, [win = &w] { win->deferStartupKicks(); });
    });
    ActionTargets::of(core).windowActions.insert(QStringLiteral("view.messageMonitor"),
                                                 [](ShellHost& w) { w.showMessageMonitor(); });
}

} // namespace quorvane::startup
