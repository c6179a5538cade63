// The update checker's and the crash pass's positions in the window; see UpdateWiring.h.
#include "account/UpdateWiring.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include "core/AppVersion.h"
#include "core/LiveSettings.h"
#include "core/Logging.h"
#include "core/NoScreen.h"
#include "core/Translation.h"
#include "core/prompt.h"
#include "services/CrashUploader.h"
#include "services/HeadlessRun.h"
#include "services/UpdateChecker.h"
#include "services/WebAddress.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/ToastManager.h"
#include "shell/menus/MenuBar.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

namespace {

// Gives each window one UpdateChecker and turns its signals into prompts, a download dialog, a
// browser page or a rollback entry. Registration claims the menu entry and queues uwWire for the
// skeleton step; uwWire connects the checker before it schedules an automatic check. An available
// update goes through uwOffer, and on to uwDownload only when it carries a checksum. The start
// delays, the browser opener and the last offered version are shared by the whole process, while
// the checker and the crash uploader belong to the window.
constexpr char kUwCheckerName[] = "updateChecker";
// Claiming the entry and bringing it to life both take this text, so the two calls share one
// constant.
constexpr char kUwCheckEntry[] = "Check for &Updates...";

// Milliseconds counted from uwWire. With the defaults the crash pass starts about a second after
// the automatic check.
struct UwTiming {
    int silentCheckMs = 8000;
    int crashPassMs = 9000;
};

UwTiming& uwTiming() {
    static UwTiming timing;
    return timing;
}

// The automatic check offers a download nobody at a start without a screen could take: it waits
// for a start on one (Help > Check for Updates still answers).
bool uwNoScreenForAutomaticChecks() { return runsWithoutScreen(); }

// An empty function means the desktop's browser. It is read when a page is opened, so a
// replacement set later still takes effect.
std::function<bool(const QUrl&)>& uwBrowser() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

QString uwVersion() { return QString::fromLatin1(kAppVersion); }

// The download of an accepted offer, with its progress; Cancel stops it (and, for a required
// update, leaves the terminal, as declining it does).
void uwDownload(ShellHost& w, UpdateChecker* checker, const UpdateInfo& info) {
    // The dialog is on the heap because show() returns at once and the download outlives this
    // call; finish deletes it.
    auto* progress = new QProgressDialog(&w);
    progress->setObjectName(QStringLiteral("updateProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(tr_("Updating Quorvane Ravoziv"));
    progress->setLabelText(tr_("Downloading %1 — SHA-256 verified before install.").arg(info.version));
    progress->setCancelButtonText(info.mandatory ? tr_("Quit") : tr_("Cancel"));
    progress->setRange(0, 100);
    progress->setMinimumWidth(430);
    // Without these two the dialog would reset and hide itself on reaching 100, while the checker
    // still has steps to report.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // Qt otherwise holds the dialog back for a few seconds to see whether the work is short.
    progress->setMinimumDuration(0);
    progress->setValue(0);
    progress->show();
    QPointer<ShellHost> window(&w);
    // Copied because info is a reference that may be gone by the time a cancellation arrives.
    const bool mandatory = info.mandatory;
    // Shared rather than copied: finish is built while the list is still empty, yet must see the
    // connections added below it.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    const auto finish = [progress, connections] {
        // Cuts the links first, so that nothing the checker emits afterwards reaches a dialog
        // waiting for deletion, and the dialog can no longer cancel anything.
        for (const QMetaObject::Connection& c : *connections)
            QObject::disconnect(c);
        progress->hide();
        progress->deleteLater();
    };
    *connections << QObject::connect(checker, &UpdateChecker::downloadProgress, progress,
                                     [progress](qint64 received, qint64 total) {
                                         // An unknown size leaves the bar where it is. Multiplying
                                         // before dividing keeps the integer percentage: 30 of 120
                                         // bytes gives 3000 / 120 = 25, where 30 / 120 would give
                                         // 0.
                                         if (total > 0)
                                             progress->setValue(int(received * 100 / total));
                                     });
    // The checker's steps are English (its log reads them); the dialog shows them translated.
    *connections << QObject::connect(checker, &UpdateChecker::updateStatus, progress,
                                     [progress](const QString& step) { progress->setLabelText(tr_(step)); });
    *connections << QObject::connect(checker, &UpdateChecker::applyFailed, progress,
                                     [finish, window](const QString& message) {
                                         finish();
                                         if (window)
                                             prompt::alert(window, tr_("Update failed"), message);
                                     });
    *connections << QObject::connect(checker, &UpdateChecker::downloadCancelled, progress, [finish, window, mandatory] {
        // The dialog is unhooked before the window closes, so closing cannot send a second cancel
        // through it.
        finish();
        if (mandatory && window)
            window->close();
    });
    *connections << QObject::connect(progress, &QProgressDialog::canceled, checker, &UpdateChecker::cancelDownload);
    // Started last, so that a failure reported straight away already finds its handlers.
    checker->downloadAndApply(info);
}

void uwOffer(ShellHost& w, UpdateChecker* checker, const UpdateInfo& info) {
    static QString lastOffered;
    // Only the latest offer is remembered: after 2.1.0 and then 2.2.0, another 2.1.0 would prompt
    // again. A required update prompts however often it is found.
    if (!info.mandatory && info.version == lastOffered) {
        logFormatted(LogLevel::Info, "update {} already offered this session — not re-prompting",
                     info.version.toStdString());
        return;
    }
    // Noted before exec(), which keeps processing events: the same optional version found again
    // while the box is open does not stack a second box.
    lastOffered = info.version;
    QMessageBox box(&w);
    box.setObjectName(QStringLiteral("updateOffer"));
    box.setWindowTitle(tr_("Update available"));
    box.setText(tr_("Quorvane Ravoziv %1 is available.").arg(info.version));
    box.setInformativeText((info.mandatory ? tr_("This is a required update.") + QStringLiteral("\n\n") : QString()) +
                           info.notes.trimmed());
    QPushButton* download = box.addButton(tr_("Download"), QMessageBox::AcceptRole);
    box.addButton(info.mandatory ? tr_("Quit") : tr_("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(download);
    box.exec();
    // Compared with the download button, so Escape or closing the box counts as declining too.
    if (box.clickedButton() != download) {
        if (info.mandatory)
            w.close();
        return;
    }
    // With no checksum there is nothing to verify a download against, so the trader gets the page
    // instead of an install from here. A checksum of blanks counts as none.
    if (info.sha256.trimmed().isEmpty()) {
        // Only a web page goes to the browser: the address comes from the network, and the
        // desktop opens a file or another kind of address with whatever program handles it.
        const QUrl url = webPageUrl(info.url);
        if (url.isEmpty()) {
            // Logs just the scheme, cut to 32 characters, since its length is up to whoever sent
            // the address.
            logFormatted(LogLevel::Warn, "update {}: the download address is not a web page ({}) — not opened",
                         info.version.toStdString(), QUrl(info.url).scheme().left(32).toStdString());
            prompt::alert(&w, tr_("Update failed"),
                          tr_("The download address of this update is not a web page, so it was not opened. "
                              "Download the update from the website."));
            return;
        }
        if (uwBrowser())
            uwBrowser()(url);
        else
            QDesktopServices::openUrl(url);
        return;
    }
    uwDownload(w, checker, info);
}

void uwRollbackEntry(ShellHost& w, UpdateChecker* checker, QAction* checkEntry) {
    // Availability is read once, while the window is wired; a build that becomes available for
    // rollback later gets its entry at a later start.
    if (!checkEntry || !UpdateChecker::rollbackAvailable())
        return;
    QMenu* help = nullptr;
    // The action does not say which menu shows it, so the menu is looked up among the objects it
    // was added to.
    for (QObject* o : checkEntry->associatedObjects())
        if ((help = qobject_cast<QMenu*>(o)))
            break;
    if (!help)
        return;
    const QString version = UpdateChecker::rollbackVersion();
    const QString text = version.isEmpty() ? tr_("Roll Back to Previous Build") : tr_("Roll Back to %1").arg(version);
    // Right after the check entry.
    const QList<QAction*> actions = help->actions();
    const qsizetype at = actions.indexOf(checkEntry);
    // insertAction places an entry before another, hence the search for the follower. With the
    // check entry at index 1 of 3, before is the action at 2; if the check entry is last, before
    // is null and the new one is appended.
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    auto* rollback = new QAction(text, help);
    rollback->setObjectName(QStringLiteral("updateRollback"));
    help->insertAction(before, rollback);
    QPointer<ShellHost> window(&w);
    QObject::connect(rollback, &QAction::triggered, checker, [checker, window, version] {
        if (!window)
            return;
        const QString target = version.isEmpty() ? tr_("the previous build") : version;
        if (!prompt::confirm(window, tr_("Roll back"),
                             tr_("Go back to %1 and restart now?\n\nYour layout and journal are untouched. "
                                 "You can update again whenever you want.")
                                 .arg(target)))
            return;
        QString error;
        // The window is tested again because the confirmation ran an event loop in which it could
        // have gone.
        if (!checker->rollbackToPrevious(&error) && window)
            prompt::alert(window, tr_("Roll back failed"), error.isEmpty() ? tr_("Couldn't roll back.") : error);
    });
}

// The first start of a new version says so once, with the notes of the build when it was
// installed by an update. A fresh installation has no earlier version to have been updated from.
void uwGreetNewVersion() {
    QSettings& settings = livesettings::writer();
    const QString running = uwVersion();
    const QString lastSeen = settings.value(QStringLiteral("app/lastSeenVersion")).toString();
    // Leaving here also keeps stored notes: those of a version not yet running survive further
    // starts of the present one.
    if (lastSeen == running)
        return;
    const QString notesVersion = settings.value(QStringLiteral("update/pendingNotesVersion")).toString();
    const QString notes = settings.value(QStringLiteral("update/pendingNotes")).toString();
    // Last seen 1.4.0 and running 1.5.0 gives a toast. With nothing last seen, it appears only if
    // the pending notes are for the running version, which marks an update rather than a fresh
    // installation.
    if (!lastSeen.isEmpty() || notesVersion == running)
        ToastManager::instance().push(ToastManager::Info, tr_("Updated to %1").arg(running),
                                      notesVersion == running && !notes.trimmed().isEmpty()
                                          ? notes.trimmed()
                                          : tr_("See the changelog for what changed."));
    // Dropped even when they were for another version and not shown, so they cannot turn up at a
    // later start.
    settings.remove(QStringLiteral("update/pendingNotes"));
    settings.remove(QStringLiteral("update/pendingNotesVersion"));
    settings.setValue(QStringLiteral("app/lastSeenVersion"), running);
}

void uwWire(ShellHost& w) {
    // The named child marks a window as wired; a second pass would double the prompts and timers.
    if (updateCheckerOf(w))
        return;
    auto* checker = new UpdateChecker(uwVersion(), &w);
    checker->setObjectName(QLatin1String(kUwCheckerName));
    // The delayed and queued callbacks test this pointer, which turns null once the window is
    // destroyed.
    QPointer<ShellHost> window(&w);
    // Runs inside the emit: the layout is on disk before anything replaces the program.
    QObject::connect(
        checker, &UpdateChecker::aboutToApplyUpdate, &w,
        [window] {
            logFormatted(LogLevel::Info, "update: flushing workspace before relaunch");
            if (window)
                workspace::persistWorkspace(*window, true);
        },
        Qt::DirectConnection);
    QObject::connect(checker, &UpdateChecker::updateAvailable, &w, [window, checker](const UpdateInfo& info) {
        if (window)
            uwOffer(*window, checker, info);
    });
    QObject::connect(checker, &UpdateChecker::upToDate, &w, [window](const QString& version) {
        if (window)
            prompt::alert(window, tr_("Up to date"), tr_("You're on the latest version (%1).").arg(version));
    });
    QObject::connect(checker, &UpdateChecker::checkFailed, &w, [window](const QString& message) {
        if (window)
            prompt::alert(window, tr_("Update check failed"), tr_("Couldn't check for updates.\n\n%1").arg(message));
    });
    // Passes false where the timer below passes true, which lets the checker tell a check the
    // trader asked for from an automatic one.
    QAction* checkEntry =
        menus::bringEntryToLife(w, QLatin1String(kUwCheckEntry), [checker] { checker->checkForUpdates(false); });
    uwRollbackEntry(w, checker, checkEntry);

    const QString version = uwVersion();
    // The first reason that applies is logged and the rest are skipped; 1.6.0-dev, for example,
    // stops at the development build. The menu entry is already live by now, so these cases switch
    // off just the timer.
    if (UpdateChecker::autoChecksDisabled())
        logFormatted(LogLevel::Info, "update check: automatic checks disabled by QUORVANE_NO_SELF_UPDATE (Help > Check "
                                     "for Updates still available)");
    else if (version.contains(QLatin1String("dev")) || version == QLatin1String("0.0.0"))
        logFormatted(LogLevel::Info, "update check: no automatic checks for development build {}",
                     version.toStdString());
    else if (isHarnessRun() || uwNoScreenForAutomaticChecks())
        logFormatted(LogLevel::Info, "update check: no automatic checks in a headless or harness run");
    else
        QTimer::singleShot(uwTiming().silentCheckMs, checker, [checker] { checker->checkForUpdates(true); });

    // Outside the chain above, so a build without automatic checks still greets and records its
    // version.
    uwGreetNewVersion();

    // Runs whatever was decided about automatic checks. The uploader is a child of the window and
    // is destroyed with it.
    QTimer::singleShot(uwTiming().crashPassMs, Qt::CoarseTimer, &w, [window] {
        if (!window)
            return;
        auto* uploader = new CrashUploader(uwVersion(), window);
        uploader->setObjectName(QStringLiteral("crashUploader"));
        uploader->scanAndUpload();
    });
}

} // namespace

UpdateChecker* updateCheckerOf(const ShellHost& window) {
    // Null until uwWire has run for this window.
    return window.findChild<UpdateChecker*>(QLatin1String(kUwCheckerName), Qt::FindDirectChildrenOnly);
}

// Zero or less restores the default, so (0, 50) gives 8000 and 50; the defaults repeat those in
// UwTiming and must change with them. Takes effect only for windows wired afterwards, as uwWire
// reads the delays when it starts the timers.
void setUpdateStartDelaysForTesting(int silentCheckMs, int crashPassMs) {
    uwTiming().silentCheckMs = silentCheckMs > 0 ? silentCheckMs : 8000;
    uwTiming().crashPassMs = crashPassMs > 0 ? crashPassMs : 9000;
}

void setUpdateBrowserForTesting(std::function<bool(const QUrl&)> opener) { uwBrowser() = std::move(opener); }

void registerUpdates(AppCore& core) {
    // Claimed at registration, before a window exists; the action itself is attached when the
    // skeleton step runs.
    menus::claimEntry(core, QLatin1String(kUwCheckEntry));
    core.tables().skeleton.fill(SkeletonStep::UpdatesAndCrashReports, [](ShellHost& w) { uwWire(w); });
}

} // namespace quorvane
