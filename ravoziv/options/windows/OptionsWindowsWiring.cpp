// The options windows' dock builders; see OptionsWindowsWiring.h. The window stays unaware of
// them: each is registered under its panel key in the core's dock builders.
#include "options/windows/OptionsWindowsWiring.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "options/windows/OptionsChainWindow.h"
#include "options/windows/OptionsGreeksWindow.h"
#include "options/windows/StrategyBuilderWindow.h"
#include "options/windows/VolConeWindow.h"
#include "options/windows/VolSurfaceWindow.h"
#include "shell/AppCore.h"
#include "shell/BusPanelDock.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"

#include <DockWidget.h>

#include <QAction>
#include <QPointer>

namespace quorvane {
namespace {

// The main window's broker connections action, when its menus have one.
QAction* optionsConnectionsAction(ShellHost& window) {
    // The search goes through all descendants of the window and takes the first action whose text
    // matches exactly, mnemonic ampersand and dots included, so a reworded menu entry is no longer
    // found here.
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == QLatin1String("&Connections..."))
            return a;
    return nullptr;
}

// Without a dock nothing is built. Without a core the chain window still opens, with a null engine
// and null link groups passed on.
QWidget* buildOptionsChainDock(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* chain = new OptionsChainWindow(core ? core->engine() : nullptr, dock);
    // The callbacks below hold QPointers, which read null once the window is destroyed, so a late
    // call turns into a no-op.
    QPointer<ShellHost> owner(&window);
    QObject::connect(chain, &OptionsChainWindow::openBrokerConnectionsRequested, &window, [owner] {
        if (!owner)
            return;
        // Triggering the menu's own action runs whatever the menu entry runs; with no such action
        // the request is dropped silently.
        if (QAction* a = optionsConnectionsAction(*owner))
            a->activate(QAction::Trigger);
    });
    dock->setWidget(chain, ads::CDockWidget::AutoScrollArea);
    // Closing the dock hides it and keeps the chain window with its state, ready to be shown
    // again.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    LinkGroupManager* groups = core ? core->linkGroups() : nullptr;
    QPointer<OptionsChainWindow> guard(chain);
    // A relayed symbol reaches the chain window first and the broker subscriber second.
    relaySymbolToPanel(groups, dock, [guard, owner](const QString& symbol) {
        if (guard)
            guard->setSymbol(symbol);
        // The subscriber is looked up at each symbol, not captured, so one installed after this
        // dock was built still takes effect.
        if (const OptionsChainSubscriber& subscribe = optionsChainSubscriber(); subscribe && owner)
            subscribe(*owner, symbol);
    });
    installLinkGroupSelector(groups, dock);
    return chain;
}

// The builder receives the symbol bus itself, so no relay or link group selector is set up here as
// for the chain dock. Its two signals are joined to the current OptionsLegRoute.
QWidget* buildStrategyBuilderDock(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* builder = new StrategyBuilderWindow(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
    dock->setWidget(builder);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    QPointer<ShellHost> owner(&window);
    QPointer<StrategyBuilderWindow> guard(builder);
    QObject::connect(builder, &StrategyBuilderWindow::legSubmitted, &window,
                     [owner, guard](const QString& symbol, const QString& side, int qty, double price,
                                    const QString& orderType, const QString& tif, double tpPrice, double slPrice) {
                         const OptionsLegRoute& route = optionsLegRoute();
                         // A bracket outranks a wired route: tpPrice 5900 goes to
                         // handleStrategyLeg even when submit is set. With both at 0 and the route
                         // set, the leg goes to submit, which gets price as its limit but neither
                         // the order type nor the time in force.
                         if (tpPrice > 0 || slPrice > 0 || !route.submit || !owner || !guard) {
                             handleStrategyLeg(symbol, side, qty, price, orderType, tif, tpPrice, slPrice);
                             return;
                         }
                         route.submit(*owner, *guard, symbol, side, qty, price);
                     });
    QObject::connect(builder, &StrategyBuilderWindow::chainMidsRefreshed, &window, [owner, guard] {
        if (const OptionsLegRoute& route = optionsLegRoute(); route.evaluate && owner && guard)
            route.evaluate(*owner, *guard);
    });
    return builder;
}

} // namespace

// One instance serves the whole process and is created on first use; assigning through the
// returned reference changes what the docks already built will call.
OptionsChainSubscriber& optionsChainSubscriber() {
    static OptionsChainSubscriber subscriber;
    return subscriber;
}

OptionsLegRoute& optionsLegRoute() {
    static OptionsLegRoute route;
    return route;
}

// Both branches place nothing and differ in the reason given. The unused parameters keep the
// signature in step with the legSubmitted signal.
void handleStrategyLeg(const QString& symbol, const QString& side, int qty, double price, const QString& orderType,
                       const QString& tif, double tpPrice, double slPrice) {
    Q_UNUSED(side);
    Q_UNUSED(qty);
    Q_UNUSED(price);
    Q_UNUSED(orderType);
    Q_UNUSED(tif);
    if (tpPrice > 0 || slPrice > 0) {
        logFormatted(LogLevel::Warn,
                     "Options combo leg REFUSED: {} carries a bracket (tp={} sl={}) and the options paper book has no "
                     "bracket route",
                     symbol.toStdString(), tpPrice, slPrice);
        ToastManager::instance().push(
            ToastManager::Warn, tr_("LEG NOT SENT"),
            tr_("%1 carries a take-profit/stop-loss leg that option combos cannot place. Nothing was sent.")
                .arg(symbol));
        return;
    }
    ToastManager::instance().push(ToastManager::Warn, tr_("LEG NOT SENT"),
                                  tr_("No paper or broker route yet \u2014 nothing was sent."));
}

// Only function pointers are stored here, no window is created. The last three windows need no
// wiring of their own and share the buildBusPanelDock template, one instance per type.
void registerOptionsWindows(AppCore& core) {
    core.dockBuilders().set(QStringLiteral("optionsChain"), &buildOptionsChainDock);
    core.dockBuilders().set(QStringLiteral("strategyBuilder"), &buildStrategyBuilderDock);
    core.dockBuilders().set(QStringLiteral("optionsGreeks"), &buildBusPanelDock<OptionsGreeksWindow>);
    core.dockBuilders().set(QStringLiteral("volSurface"), &buildBusPanelDock<VolSurfaceWindow>);
    core.dockBuilders().set(QStringLiteral("volCone"), &buildBusPanelDock<VolConeWindow>);
}

} // namespace quorvane
