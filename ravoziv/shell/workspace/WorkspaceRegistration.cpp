// The workspace's places in the window's step tables.
#include "shell/workspace/WorkspaceRegistration.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

#include "core/InlineStyleSheets.h"
#include "core/Logging.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/workspace/DeskPlacement.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

void wrHealToast(workspace::HealOutcome outcome) {
    if (outcome == workspace::HealOutcome::Healed || outcome == workspace::HealOutcome::RecoveredFromCopy)
        ToastManager::instance().push(ToastManager::Info, tr_("Workspace recovered"),
                                      tr_("The last exit was interrupted, so I restored your previous saved layout."));
    else if (outcome == workspace::HealOutcome::ResetToDefault)
        ToastManager::instance().push(
            ToastManager::Warn, tr_("Workspace reset"),
            tr_("The last exit was interrupted before your layout was safely saved, so I loaded the default layout."));
}

} // namespace

void registerWorkspace(AppCore& core) {
    ShellTables& t = core.tables();
    using W = ShellHost;
    t.construction.fill(ConstructionStep::HealTornWorkspace, [](W& w) {
        QSettings store;
        const workspace::HealOutcome outcome = workspace::healIfTorn(store);
        WorkspaceSession::of(w).healOutcome = outcome;
        if (store.value(QStringLiteral("boot/layout_set_aside"), false).toBool()) {
            WorkspaceSession::of(w).layoutSetAsideAtBoot = true;
            store.remove(QStringLiteral("boot/layout_set_aside"));
        }
        if (outcome == workspace::HealOutcome::Healed)
            logFormatted(
                LogLevel::Warn,
                "workspace: torn write detected on the last exit — rolled back to the last committed snapshot");
        else if (outcome == workspace::HealOutcome::ResetToDefault)
            logFormatted(LogLevel::Warn,
                         "workspace: torn write with no recoverable snapshot — reset to the default layout");
        else if (outcome == workspace::HealOutcome::RecoveredFromCopy)
            logFormatted(LogLevel::Warn, "workspace: the settings file lost part of the saved desk (cut short?) — "
                                         "restored it from the second copy");
    });
    t.construction.fill(ConstructionStep::HookQuitWorkspaceWrite, [](W& w) {
        // After a close, which wrote the desk it took, only a desk that changed since is written.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &w,
                         [win = &w] { workspace::persistWorkspace(*win, !workspace::closingDeskTaken(*win)); });
    });
    t.construction.fill(ConstructionStep::MarkRestoreSettled, [](W& w) { workspace::markRestoreSettledWhenDone(w); });
    t.restore.fill(RestoreStep::Begin, [](W& w) { workspace::restoreWorkspaceBegin(w); });
    t.restore.fill(RestoreStep::OpenPendingPanels, [](W& w) { workspace::openPendingPanels(w); });
    t.restore.fill(RestoreStep::ApplyState, [](W& w) { workspace::restoreWorkspaceApplyState(w); });
    t.restore.fill(RestoreStep::Finalize, [](W& w) {
        // Windows the restore floated or built were authored dark; in the light theme they
        // take its colours before the trader sees them.
        if (currentThemeRef() == Theme::Light)
            for (QWidget* top : QApplication::topLevelWidgets())
                retintInlineStyleSheets(top);
        workspace::restoreWorkspaceFinalize(w);
        // The deferred start-up kicks: the heal outcome becomes a toast once the window runs.
        WorkspaceSession& session = WorkspaceSession::of(w);
        static const char* const kKicked = "workspaceKicksQueued";
        if (!session.property(kKicked).toBool()) {
            session.setProperty(kKicked, true);
            QTimer::singleShot(0, &w, [win = &w] {
                if (WorkspaceSession* s = WorkspaceSession::find(*win)) {
                    wrHealToast(s->healOutcome);
                    if (s->layoutSetAsideAtBoot)
                        ToastManager::instance().pushUntilRead(
                            ToastManager::Warn, tr_("Layout set aside"),
                            tr_("The starts before this one ended before the window came up, so this one opened "
                                "without your saved panel layout. Window ▸ Restore Previous Workspace brings it "
                                "back."));
                }
            });
        }
    });
    t.dockAdded.fill(DockAddedReceiver::ColumnRoom,
                     [](W& w, ads::CDockWidget* dock) { keepOpenedPanelsWhole(w, dock); });
    // The close runs before the window hides anything: the desk is taken here, and the
    // forced write when the application quits (after the hide) writes the same desk.
    t.close.fill(CloseStep::PersistWorkspace, [](W& w) {
        workspace::captureDeskBeforeClose(w);
        workspace::persistWorkspace(w, false);
    });
    t.finalize.fill(FinalizeStep::Autosave, [](W& w) {
        WorkspaceSession& session = WorkspaceSession::of(w);
        if (session.autosaveTimer)
            return;
        session.autosaveTimer = new QTimer(&session);
        // Tests that restart the terminal set a shorter period so they can wait past one.
        bool ok = false;
        const int period = qEnvironmentVariableIntValue("QUORVANE_AUTOSAVE_MS", &ok);
        session.autosaveTimer->setInterval(ok && period >= 1000 ? period : 30000);
        QObject::connect(session.autosaveTimer, &QTimer::timeout, &w, [win = &w] {
            if (win->isStartupComplete() && workspace::persistWorkspace(*win, false))
                logFormatted(LogLevel::Info, "Workspace auto-saved");
        });
        session.autosaveTimer->start();
    });
}

} // namespace quorvane
