// The backtest docks' builders; see BacktestDocks.h. Neither window is wired to anything else:
// the results view listens to the result bus and the global symbol itself.
#include "panels/backtest/BacktestDocks.h"

#include <DockWidget.h>

#include <QMetaObject>

#include "panels/backtest/BacktestResultBus.h"
#include "panels/backtest/BacktestResultsWindow.h"
#include "panels/backtest/BacktestWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"

namespace quorvane {
namespace {

QWidget* buildBacktestDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new BacktestWindow(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

// A panel shot opens the results view in a fresh process, where nothing has run yet, and the
// view never shows a made-up run. So the shot does what the trader does first: the backtest
// window, hidden inside the view, runs its own template once on the service's runner, and the
// real result comes over the bus. Without a shot the view only ever shows what the trader ran.
void runTheTemplateForAShot(BacktestResultsWindow& view, EngineHandle* engine) {
    // A shot on injected data only (QUORVANE_SHOT_NO_NET) asks no service for anything.
    if (!qEnvironmentVariableIsSet("QUORVANE_PANELSHOT") || qEnvironmentVariableIsSet("QUORVANE_SHOT_NO_NET"))
        return;
    const BacktestResultBus& bus = BacktestResultBus::instance();
    if (bus.hasResult || bus.running)
        return;
    auto* runner = new BacktestWindow(engine, &view);
    runner->setObjectName(QStringLiteral("shotRunner"));
    runner->hide();
    QMetaObject::invokeMethod(runner, "onRun", Qt::DirectConnection);
}

QWidget* buildBacktestResultsDock(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new BacktestResultsWindow(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
    runTheTemplateForAShot(*panel, core ? core->engine() : nullptr);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

} // namespace

void registerBacktests(AppCore& core) {
    core.dockBuilders().set(QStringLiteral("backtest"), &buildBacktestDock);
    core.dockBuilders().set(QStringLiteral("backtestResults"), &buildBacktestResultsDock);
}

} // namespace quorvane
