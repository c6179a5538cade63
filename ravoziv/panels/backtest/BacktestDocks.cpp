// The backtest docks' builders; see BacktestDocks.h. Neither window is wired to anything else:
// the results view listens to the result bus and the global symbol itself.
#include "panels/backtest/BacktestDocks.h"

#include <DockWidget.h>

#include "panels/backtest/BacktestResultsWindow.h"
#include "panels/backtest/BacktestWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"

namespace quorvane {
namespace {

QWidget* buildBacktestDock(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new BacktestWindow(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

QWidget* buildBacktestResultsDock(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new BacktestResultsWindow(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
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
