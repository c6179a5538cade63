// Wall layouts on the main window; see WallLayoutsWindow.h.
#include "shell/workspace/WallLayoutsWindow.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QWindow>

#include <DockManager.h>
#include <DockWidget.h>
#include <FloatingDockContainer.h>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "shell/ShellHost.h"
#include "shell/ShownText.h"
#include "shell/ToastManager.h"
#include "shell/commands/DeskWiring.h"
#include "shell/commands/WallLayoutManager.h"
#include "shell/workspace/DeskPlacement.h"
#include "shell/workspace/DockStateRestore.h"
#include "shell/workspace/LayoutMenus.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "shell/workspace/WorkspaceSession.h"
#include "voice/SoundEngine.h"

namespace quorvane::workspace {

namespace {

// Joins the wall layout manager to the main window. The window's state, panels and floating
// windows are offered to the manager as a set of callbacks, and the manager's signals come back as
// status messages, toasts, a sound and a rebuilt menu. The menu is remembered as a property of the
// window, so a rebuild needs nothing but the window. Its entries ask for names through the given
// prompts and leave capturing, applying, renaming and deleting to the manager.
constexpr char kWlMenuProperty[] = "wallLayoutsMenu";
constexpr int kWlCueEvent = 31; // "wall_layout", "Wall layout applied"

void wlStatus(ShellHost& w, const QString& text, int ms) {
    if (QStatusBar* bar = w.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->showMessage(text, ms);
}

// Null until setWallLayoutsMenu has stored a menu.
QMenu* wlMenu(ShellHost& w) { return qobject_cast<QMenu*>(w.property(kWlMenuProperty).value<QObject*>()); }

// Returns false for a missing dock manager, empty bytes or a refused state, and in those cases the
// arrangement is untouched: the preset is left only once the state has been accepted.
bool wlRestoreDockState(ShellHost& w, const QByteArray& bytes) {
    ads::CDockManager* manager = w.dockManager();
    if (!manager || bytes.isEmpty())
        return false;
    // A wall layout is stored as the dock manager gave it; it is repaired and checked like
    // any other state before the library reads it.
    const PreparedDockState prepared = prepareDockState(bytes, QStringLiteral("wall layout"));
    if (prepared.refused) {
        wlStatus(w, tr_("The wall layout was not applied: %1.").arg(prepared.reason), 8000);
        return false;
    }
    leavePreset(w);
    const QByteArray state = classicChartSlotToV3(prepared.state);
    // Must come before the restore, which can only place docks the manager already knows.
    w.ensureKitchenSinkDockForState(state);
    // The earlier setting is put back instead of plain true, so a caller that had already turned
    // updates off keeps them off.
    const bool updates = w.updatesEnabled();
    w.setUpdatesEnabled(false);
    // Only the presence of the variable counts, not its value; setting it passes false as the last
    // argument.
    const bool ok = restoreDockState(*manager, state, !qEnvironmentVariableIsSet("QUORVANE_RESTORE_CLASSIC"));
    w.setUpdatesEnabled(updates);
    return ok;
}

} // namespace

WallLayoutHooks windowWallHooks(ShellHost& window) {
    WallLayoutHooks hooks;
    // Every hook holds a QPointer, which turns null when the window is destroyed. A hook called
    // after that returns an empty value, false or 0, or does nothing, instead of reaching through
    // a dead pointer.
    QPointer<ShellHost> w(&window);
    hooks.saveDockState = [w] { return w && w->dockManager() ? w->dockManager()->saveState(0) : QByteArray(); };
    hooks.restoreDockState = [w](const QByteArray& state) { return w && wlRestoreDockState(*w, state); };
    hooks.saveMainGeometry = [w] { return w ? w->saveGeometry() : QByteArray(); };
    // The window is brought back onto the screens only after the geometry was accepted, since
    // stored coordinates may belong to a monitor that is no longer connected.
    hooks.restoreMainGeometry = [w](const QByteArray& geometry) {
        if (!w || !w->restoreGeometry(geometry))
            return false;
        workspace::keepWindowOnScreens(*w);
        return true;
    };
    hooks.currentMainScreen = [w] { return WallScreenRecord::fromScreen(w ? w->screen() : nullptr); };
    hooks.openPanelKeys = [w] {
        QList<QString> visible;
        if (w)
            w->panelLedger(nullptr, &visible);
        return QStringList(visible);
    };
    hooks.extraPanels = [w] { return w ? serializeExtraPanels(*w) : QString(); };
    hooks.restoreExtraPanels = [w](const QString& text) {
        if (w)
            recreateExtraPanelsFromJson(*w, text);
    };
    hooks.openedAside = [w] { return w ? openedAsideMarks(*w) : QString(); };
    hooks.restoreOpenedAside = [w](const QString& marks) {
        if (w)
            restoreOpenedAsideMarks(*w, marks);
    };
    hooks.preopenPanels = [w](const QStringList& keys) {
        // The pointer is tested again for each key, because opening a panel runs other code and
        // the window must still exist for the next one.
        for (const QString& key : keys)
            if (w)
                w->dispatchOpenPanel(key);
    };
    hooks.floatingWindows = [w] { return w ? captureFloatScreens(*w) : QList<WallFloatRecord>(); };
    // One floating container can hold several docks, so the first name found in one is enough to
    // move them all. For A docked in the main window and B floating, A is skipped and B's window
    // is moved. False means that none of the docks floats.
    hooks.placeFloatingWindow = [w](const QStringList& docks, const QRect& rect) {
        if (!w || !w->dockManager())
            return false;
        for (const QString& name : docks) {
            ads::CDockWidget* d = w->dockManager()->findDockWidget(name);
            ads::CFloatingDockContainer* f = d ? d->floatingDockContainer() : nullptr;
            if (!f)
                continue;
            f->setGeometry(rect);
            f->show();
            f->raise();
            return true;
        }
        return false;
    };
    // setGeometry takes a rectangle without the window frame, so the frame's size has to be asked
    // for separately. The first floating dock decides, and without one the margins are zero.
    hooks.floatingFrame = [w](const QStringList& docks) {
        if (w && w->dockManager())
            for (const QString& name : docks)
                if (ads::CDockWidget* d = w->dockManager()->findDockWidget(name))
                    if (ads::CFloatingDockContainer* f = d->floatingDockContainer())
                        return windowFrameMargins(*f);
        return QMargins();
    };
    // Returns how many docks were moved, and names the manager does not know are not counted:
    // three names with one unknown give 2. Each dock is opened, since it may be closed, and made
    // current as it goes in, so among docks sharing an area the last named ends in front.
    hooks.foldIntoMain = [w](const QStringList& docks) {
        if (!w || !w->dockManager())
            return 0;
        int n = 0;
        for (const QString& name : docks)
            if (ads::CDockWidget* d = w->dockManager()->findDockWidget(name)) {
                d->toggleView(true);
                w->dockManager()->addDockWidget(ads::CenterDockWidgetArea, d);
                d->setAsCurrentTab();
                ++n;
            }
        return n;
    };
    hooks.canApply = [w] { return w && w->isStartupComplete(); };
    return hooks;
}

// The window is the context object of every connection, so they all end with it even if the
// manager lives on.
void connectWallReports(ShellHost& window, WallLayoutManager& manager) {
    QPointer<ShellHost> w(&window);
    QObject::connect(&manager, &WallLayoutManager::layoutsChanged, &window, [w] {
        if (w)
            rebuildWallLayoutsMenu(*w);
    });
    QObject::connect(&manager, &WallLayoutManager::layoutApplied, &window, [w](const QString& name) {
        SoundEngine::instance().play(SoundEngine::Event(kWlCueEvent));
        if (w)
            wlStatus(*w, tr_("Wall layout \"%1\" applied").arg(name), 4000);
    });
    QObject::connect(
        &manager, &WallLayoutManager::layoutAppliedWithFallback, &window,
        [w](const QString& name, int folded, int lost) {
            SoundEngine::instance().play(SoundEngine::Event(kWlCueEvent));
            if (w)
                wlStatus(*w,
                         tr_("Wall layout \"%1\" applied — %2 folded, %3 lost")
                             .arg(name, QString::number(folded), QString::number(lost)),
                         6000);
            // The text is built from the counts, and a zero adds no sentence. With 2 folded and 0
            // lost it says that the layout was applied, that 2 panels moved into the main window,
            // and then gives the closing advice to capture again.
            QString text = tr_("\"%1\" applied.").arg(name);
            if (folded > 0)
                text +=
                    QLatin1Char(' ') +
                    trCountArg("%1 panel moved into the main window because its monitor is not connected.",
                               "%1 panels moved into the main window because their monitor is not connected.", folded);
            if (lost > 0)
                text += QLatin1Char(' ') +
                        trCountArg("%1 panel could not be restored — reopen it and re-capture the layout.",
                                   "%1 panels could not be restored — reopen them and re-capture the layout.", lost);
            text += QLatin1Char(' ') + tr_("Re-capture the layout to make the current arrangement permanent.");
            ToastManager::instance().push(ToastManager::Warn, tr_("Wall layout"), text);
        });
    QObject::connect(
        &manager, &WallLayoutManager::layoutApplyFailed, &window, [](const QString& name, const QString& reason) {
            ToastManager::instance().push(ToastManager::Warn, tr_("Wall layout"),
                                          tr_("Could not apply \"%1\": %2").arg(name, shellShownText(reason)));
        });
}

void setWallLayoutsMenu(ShellHost& window, QMenu* menu) {
    // Stored as a QObject pointer because wlMenu reads that same type back; another pointer type
    // here could make it come back null.
    window.setProperty(kWlMenuProperty, QVariant::fromValue<QObject*>(menu));
    rebuildWallLayoutsMenu(window);
}

void rebuildWallLayoutsMenu(ShellHost& window) {
    QMenu* menu = wlMenu(window);
    if (!menu)
        return;
    // Clearing deletes the actions the menu owns, and their connections go with them, so repeated
    // rebuilds do not make one click act several times. The capture entry is added in every case;
    // the list and the manage entry need a manager with at least one layout.
    menu->clear();
    QAction* capture = menu->addAction(QStringLiteral("&Capture Current Wall As..."));
    QObject::connect(capture, &QAction::triggered, &window,
                     [w = &window] { captureWallLayout(*w, modalLayoutPrompts(*w)); });
    WallLayoutManager* manager = wallLayoutsOf(window);
    if (!manager)
        return;
    const QStringList names = manager->layoutNames();
    if (names.isEmpty())
        return;
    menu->addSeparator();
    for (const QString& name : names) {
        QAction* apply = menu->addAction(layoutMenuText(name));
        // The lambda keeps the stored name and not the entry's text, which layoutMenuText may have
        // altered for display.
        QObject::connect(apply, &QAction::triggered, &window,
                         [w = &window, name] { applyWallLayoutFromMenu(*w, name); });
    }
    menu->addSeparator();
    QAction* manage = menu->addAction(QStringLiteral("&Manage Wall Layouts..."));
    QObject::connect(manage, &QAction::triggered, &window,
                     [w = &window] { onManageWallLayouts(*w, modalLayoutPrompts(*w)); });
}

void captureWallLayout(ShellHost& window, const LayoutPrompts& prompts) {
    WallLayoutManager* manager = wallLayoutsOf(window);
    if (!manager)
        return;
    bool ok = false;
    const QString name =
        prompts
            .getText(tr_("Capture Wall Layout"), tr_("Layout name (e.g. TRADING / RESEARCH / REVIEW):"), QString(), &ok)
            .trimmed();
    // A cancelled prompt, a blank name or a failed capture all end without a message here.
    if (ok && !name.isEmpty() && manager->captureLayout(name))
        wlStatus(window, tr_("Wall layout \"%1\" captured").arg(name), 4000);
}

// Marks the session as changing layout while the manager works, then puts back the earlier value
// so that an enclosing operation stays marked. Success and failure are announced by the handlers
// set up in connectWallReports, so only the result is returned.
bool applyWallLayoutFromMenu(ShellHost& window, const QString& name) {
    WallLayoutManager* manager = wallLayoutsOf(window);
    if (!manager)
        return false;
    WorkspaceSession& session = WorkspaceSession::of(window);
    const bool previous = session.layoutInProgress;
    session.layoutInProgress = true;
    const bool ok = manager->applyLayout(name);
    session.layoutInProgress = previous;
    return ok;
}

void onManageWallLayouts(ShellHost& window, const LayoutPrompts& prompts) {
    WallLayoutManager* manager = wallLayoutsOf(window);
    if (!manager)
        return;
    const QStringList names = manager->layoutNames();
    if (names.isEmpty()) {
        prompts.alert(tr_("Manage Wall Layouts"),
                      tr_("No wall layouts yet. Use \"Capture Current Wall As...\" to create one."));
        return;
    }
    // One flag serves the prompts in turn and each overwrites it, so it has to be tested before
    // the next prompt opens.
    bool ok = false;
    const QString name = prompts.getItem(tr_("Manage Wall Layouts"), tr_("Pick a wall layout:"), names, &ok);
    if (!ok || name.isEmpty())
        return;
    // The choices are shown translated; the one picked is recognised as shown.
    const QString rename = tr_("Rename...");
    const QString remove = tr_("Delete");
    const QString action =
        prompts.getItem(tr_("Manage Wall Layouts"), tr_("Wall layout \"%1\"").arg(name), {rename, remove}, &ok);
    if (!ok)
        return;
    if (action == rename) {
        const QString to = prompts.getText(tr_("Rename Wall Layout"), tr_("New name:"), name, &ok).trimmed();
        if (ok && !to.isEmpty())
            manager->renameLayout(name, to);
        return;
    }
    // The action is tested first, so the confirmation appears only when deletion was chosen.
    if (action == remove &&
        prompts.confirm(tr_("Confirm Delete"), tr_("Delete wall layout \"%1\"?").arg(name), tr_("DELETE")))
        manager->deleteLayout(name);
}

} // namespace quorvane::workspace
