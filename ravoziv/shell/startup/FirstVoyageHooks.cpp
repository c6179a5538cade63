// The first-run tour's hooks; see FirstVoyageHooks.h.
#include "shell/startup/FirstVoyageHooks.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <memory>

#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/menus/MenuChrome.h"
#include "shell/windows/SignInGateWiring.h"
#include "shell/workspace/WorkspacePresetApply.h"
#include "core/Translation.h"
#include "voice/SquawkEngine.h"

namespace quorvane::startup {

namespace {

FirstVoyageStarter& fvStarter() {
    static FirstVoyageStarter starter;
    return starter;
}

// The desk as the trader sees it: the panels open and the tab in front of each area.
struct DeskFront {
    QSet<const ads::CDockWidget*> open;
    QHash<const ads::CDockAreaWidget*, QPointer<ads::CDockWidget>> front;
};

DeskFront deskFront(ShellHost& window) {
    DeskFront desk;
    if (!window.dockManager())
        return desk;
    for (ads::CDockWidget* d : window.dockManager()->dockWidgetsMap()) {
        if (d->isClosed())
            continue;
        desk.open.insert(d);
        if (ads::CDockAreaWidget* area = d->dockAreaWidget())
            desk.front.insert(area, area->currentDockWidget());
    }
    return desk;
}

// What showing the tour's panels changed, oldest first.
struct AnchorChanges {
    QList<QPointer<ads::CDockWidget>> opened;
    QList<QPointer<ads::CDockWidget>> coveredFronts;
};

void noteChange(AnchorChanges& changes, const DeskFront& before, ads::CDockWidget* dock) {
    if (!before.open.contains(dock)) {
        changes.opened.append(dock);
        return;
    }
    const QPointer<ads::CDockWidget> front = before.front.value(dock->dockAreaWidget());
    if (front && front != dock)
        changes.coveredFronts.append(front);
}

void putBack(AnchorChanges& changes) {
    for (const QPointer<ads::CDockWidget>& dock : std::as_const(changes.opened))
        if (dock && !dock->isClosed())
            dock->toggleView(false);
    // The earliest front of an area is the one the trader left there.
    for (auto it = changes.coveredFronts.crbegin(); it != changes.coveredFronts.crend(); ++it)
        if (*it && !(*it)->isClosed())
            (*it)->setAsCurrentTab();
    changes = {};
}

} // namespace

void setFirstVoyageStarter(FirstVoyageStarter starter) { fvStarter() = std::move(starter); }
const FirstVoyageStarter& firstVoyageStarter() { return fvStarter(); }

FirstVoyageHooks buildFirstVoyageHooks(ShellHost& window) {
    // A tour that outlives the window finds nothing rather than a dangling window.
    QPointer<ShellHost> w(&window);
    FirstVoyageHooks hooks;
    auto changed = std::make_shared<AnchorChanges>();
    hooks.anchorFor = [w, changed](const QString& key) -> QWidget* {
        if (!w)
            return nullptr;
        const DeskFront before = deskFront(*w);
        ads::CDockWidget* dock = w->dockForKey(key);
        if (!dock)
            return nullptr;
        noteChange(*changed, before, dock);
        return dock->widget() ? dock->widget() : dock;
    };
    hooks.putBackAnchors = [changed] { putBack(*changed); };
    hooks.speakLine = [](const QString& text) { SquawkEngine::instance()->announceShipSpeak(tr_(text)); };
    // The tour gives the sign-in a few polls before it starts; a terminal without a sign-in
    // service, or with nobody signed in, is not ready.
    hooks.accountReady = [w] {
        const SignInService* service = w ? SignInService::find(w->core()) : nullptr;
        return service && service->isSignedIn && service->isSignedIn();
    };
    hooks.deskSymbol = [w] { return w && w->symbolBus() ? w->symbolBus()->symbol() : QString(); };
    hooks.askForSymbol = [w] {
        if (w)
            w->onShowSymbolSwitcher();
    };
    hooks.applyDeskPreset = [w](const QString& name) {
        if (w)
            workspace::applyPreset(*w, name);
    };
    hooks.switchSymbol = [w](const QString& symbol) {
        if (w && w->symbolBus() && !symbol.isEmpty())
            w->symbolBus()->setSymbol(symbol);
    };
    hooks.chooseTheme = [w](bool light) {
        if (w)
            menus::setUiTheme(*w, light, true);
    };
    return hooks;
}

} // namespace quorvane::startup
