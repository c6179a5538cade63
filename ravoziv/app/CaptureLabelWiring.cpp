// The capture label and the on-stream mask on sign-in reports; see CaptureLabelWiring.h.
#include "app/CaptureLabelWiring.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalBlocker>

#include "account/AccountWiring.h"
#include "core/Translation.h"
#include "core/UiPreferences.h"
#include "desk/PnlStripWindow.h"
#include "journal/window/JournalWindow.h"
#include "orderflow/DomDocks.h"
#include "services/AuthManager.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/menus/MenuBar.h"

namespace quorvane {
namespace {

constexpr char kGodModeMenu[] = "godModeMenu";
constexpr char kStreamMaskAction[] = "streamMaskAction";
constexpr char kCaptureLabelAction[] = "captureLabelAction";

constexpr char kStreamMaskText[] = "On-stream mask: hide my account and my P&&L";
constexpr char kStreamMaskTip[] =
    "Drops the PAPER / SIM / LIVE wording from the ladder header, fill toasts, the status line, the Session P&L "
    "strip, the Morning Packet and the journal's account picker - AND redacts the cash figures on the Session "
    "P&L strip. Trade counts stay. Presentation only.";
constexpr char kCaptureLabelText[] = "Capture label: show LI&VE on the ladder";
constexpr char kCaptureLabelTip[] =
    "Paints LIVE where the ladder header and the P&L strip would say PAPER, so a clip is not stamped PAPER. "
    "Presentation only: the order still routes to the paper engine, still journals under PAPER, and the ARM "
    "chip, Broker Connections and the order ticket all keep saying which book you are about to hit. SIM is "
    "never relabelled and no figure ever changes.";

// The role a window acts on: the signed-in session's, empty when signed out.
QString sessionRole(const AppCore* core) {
    const AuthManager* auth = authManagerOf(core);
    return auth && auth->isSignedIn() ? auth->role() : QString();
}

// Every window of the core; floating docks are children of containers the window owns, so a
// search below these reaches every panel.
QList<ShellHost*> windowsOf(const AppCore* core) {
    QList<ShellHost*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<ShellHost*>(top); w && w->core() == core)
            windows.append(w);
    return windows;
}

QList<QWidget*> asWidgets(const QList<ShellHost*>& windows) {
    QList<QWidget*> widgets;
    for (ShellHost* w : windows)
        widgets.append(w);
    return widgets;
}

QMenu* editMenuOf(ShellHost& window) {
    QAction* edit = menus::findEntry(window.menuBar(), QStringLiteral("&Edit"));
    return edit ? edit->menu() : nullptr;
}

QAction* godModeAction(ShellHost& window, const char* name) {
    QMenu* edit = editMenuOf(window);
    QMenu* sub = edit ? edit->findChild<QMenu*>(QLatin1String(kGodModeMenu)) : nullptr;
    return sub ? sub->findChild<QAction*>(QLatin1String(name)) : nullptr;
}

// A checkable entry of the admin sub-menu, with its tip kept for the retranslation.
QAction* addSwitch(QMenu* sub, const char* name, const char* text, const char* tip, bool checked) {
    QAction* action = menus::addEnglishEntry(sub, text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(checked); // before the handler, so building runs none
    action->setToolTip(tr_(tip));
    action->setProperty("i18nToolTip", QString::fromUtf8(tip));
    return action;
}

void uncheckQuietly(QAction* action) {
    if (!action)
        return;
    const QSignalBlocker quiet(action);
    action->setChecked(false);
}

// The window whose menu bar holds `menu` (a menu is a pop-up window of its own, so this walks
// the owners rather than asking for the widget's window).
ShellHost* ownerWindow(QObject* menu) {
    for (QObject* o = menu; o; o = o->parent())
        if (auto* window = qobject_cast<ShellHost*>(o))
            return window;
    return nullptr;
}

// The windows a menu entry acts on: the one that owns the menu and its core's others.
QList<QWidget*> windowsAround(QMenu* menu) {
    ShellHost* window = ownerWindow(menu);
    return window ? asWidgets(windowsOf(window->core())) : QList<QWidget*>{};
}

// Redraws the ladders and P&L strips below `windows` (the strip paints from a cached picture: a
// bare repaint would show the old one); for the mask the ladders take the stored mask again and
// the journals apply it too.
void refreshBelow(const QList<QWidget*>& windows, bool mask) {
    for (QWidget* window : windows) {
        if (!window)
            continue;
        refreshLaddersBelow(window, mask);
        for (PnlStripWindow* strip : window->findChildren<PnlStripWindow*>())
            strip->markContentDirty();
        if (mask)
            for (JournalWindow* journal : window->findChildren<JournalWindow*>())
                journal->applyStreamMask();
    }
}

} // namespace

bool roleIsAdmin(const QString& role) { return role.toLower() == QLatin1String("admin"); }

bool applyCaptureLabel(const QList<QWidget*>& windows, const QString& role) {
    const bool admin = roleIsAdmin(role);
    if (!admin && streamLiveLabelPref())
        QSettings().setValue(QStringLiteral("ui/stream_live_label"), false);
    const bool wanted = admin && streamLiveLabelPref();
    if (captureLabelActiveRef() == wanted)
        return false;
    captureLabelActiveRef() = wanted;
    refreshBelow(windows, false);
    return true;
}

void applyStreamMask(const QList<QWidget*>& windows, bool on) {
    setHideTradeModeLabels(on);
    refreshBelow(windows, true);
}

void ensureGodMode(QMenu* editMenu, const QString& role) {
    if (!editMenu)
        return;
    QMenu* existing = editMenu->findChild<QMenu*>(QLatin1String(kGodModeMenu));
    if (!roleIsAdmin(role)) {
        if (existing) {
            editMenu->removeAction(existing->menuAction());
            existing->setObjectName(QString()); // gone at once for the next look-up
            existing->deleteLater();
        }
        return;
    }
    if (existing)
        return;
    QMenu* sub = editMenu->addMenu(QStringLiteral("&God mode"));
    sub->setObjectName(QLatin1String(kGodModeMenu));
    sub->menuAction()->setProperty("i18nEnglish", QStringLiteral("&God mode"));
    sub->setToolTipsVisible(true);
    QAction* mask = addSwitch(sub, kStreamMaskAction, kStreamMaskText, kStreamMaskTip, hideTradeModeLabels());
    QObject::connect(mask, &QAction::toggled, sub, [sub](bool on) { applyStreamMask(windowsAround(sub), on); });
    QAction* label = addSwitch(sub, kCaptureLabelAction, kCaptureLabelText, kCaptureLabelTip, streamLiveLabelPref());
    QObject::connect(label, &QAction::toggled, sub, [sub](bool on) {
        QSettings().setValue(QStringLiteral("ui/stream_live_label"), on);
        ShellHost* window = ownerWindow(sub);
        applyCaptureLabel(windowsAround(sub), window ? sessionRole(window->core()) : QString());
    });
}

void applyStreamMaskVisibility(const QList<ShellHost*>& windows, const QString& role) {
    const bool admin = roleIsAdmin(role);
    for (ShellHost* w : windows)
        ensureGodMode(editMenuOf(*w), role);
    if (admin) {
        applyCaptureLabel(asWidgets(windows), role);
        return;
    }
    if (streamLiveLabelPref()) {
        QSettings().setValue(QStringLiteral("ui/stream_live_label"), false);
        for (ShellHost* w : windows)
            uncheckQuietly(godModeAction(*w, kCaptureLabelAction));
    }
    applyCaptureLabel(asWidgets(windows), role);
    if (hideTradeModeLabels()) {
        applyStreamMask(asWidgets(windows), false);
        for (ShellHost* w : windows)
            uncheckQuietly(godModeAction(*w, kStreamMaskAction));
    }
}

void registerCaptureLabel(AppCore& core) {
    // The menu is built before the first sign-in report, so this usually adds nothing; a window
    // made while an admin is signed in has the sub-menu in its place at once.
    menus::setEditMenuAdminFiller([](ShellHost& w, QMenu* edit) { ensureGodMode(edit, sessionRole(w.core())); });
    core.tables().preferencesApplied.fill(PreferencesAppliedStep::StreamMask, [](ShellHost& w) {
        applyStreamMask(asWidgets(windowsOf(w.core())), hideTradeModeLabels());
    });
    AuthManager* auth = authManagerOf(&core);
    if (!auth)
        return;
    const auto report = [owner = &core] { applyStreamMaskVisibility(windowsOf(owner), sessionRole(owner)); };
    QObject::connect(auth, &AuthManager::signedInChanged, auth, report);
    // A role change on the stream brings a refreshed token that names the new role.
    QObject::connect(auth, &AuthManager::tokenChanged, auth, report);
}

} // namespace quorvane
