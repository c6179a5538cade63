// The first-run tour's hooks; see FirstVoyageHooks.h.
#include "shell/startup/FirstVoyageHooks.h"

#include <QPointer>

#include <DockWidget.h>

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

} // namespace

void setFirstVoyageStarter(FirstVoyageStarter starter) { fvStarter() = std::move(starter); }
const FirstVoyageStarter& firstVoyageStarter() { return fvStarter(); }

FirstVoyageHooks buildFirstVoyageHooks(ShellHost& window) {
    // A tour that outlives the window finds nothing rather than a dangling window.
    QPointer<ShellHost> w(&window);
    FirstVoyageHooks hooks;
    hooks.anchorFor = [w](const QString& key) -> QWidget* {
        ads::CDockWidget* dock = w ? w->dockForKey(key) : nullptr;
        if (!dock)
            return nullptr;
        return dock->widget() ? dock->widget() : dock;
    };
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
