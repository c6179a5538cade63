// The window's self-test hooks: each reads or drives one surface of the window from the GUI
// thread and, when that surface does not exist, answers with its missing-surface value and
// does nothing else. Hooks of surfaces this build lacks (gamma levels on charts, ladders and
// order-flow windows, the Overview panel, the chat) come with their subsystems.
#include "shell/MainShellWindow.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "market/CryptoSymbols.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"

namespace quorvane {

namespace {

const QLatin1String kThChartKind("chartV3");

QList<ExtraPanel> thExtraCharts(const MainShellWindow& w) {
    QList<ExtraPanel> charts;
    if (PanelDocks* docks = w.panelDocks())
        for (const ExtraPanel& record : docks->extraPanels().records())
            if (record.kind == kThChartKind)
                charts.append(record);
    return charts;
}

ads::CDockWidget* thPrimaryChartDock(const MainShellWindow& w) {
    return w.keyedDocks() ? w.keyedDocks()->dockByStem("ChartCanvasV3") : nullptr;
}

bool thShown(const ads::CDockWidget* dock) {
    if (!dock || dock->isClosed())
        return false;
    const ads::CDockAreaWidget* area = dock->dockAreaWidget();
    return area && area->isVisible();
}

QString thChartText(const MainShellWindow& w, bool symbol) {
    auto& window = const_cast<MainShellWindow&>(w);
    QWidget* chart = mainChartOf(window);
    ActionTargets* targets = ActionTargets::find(w.core());
    if (!chart || !targets)
        return QString();
    const auto& read = symbol ? targets->chartSymbol : targets->chartTimeframe;
    return read ? read(chart) : QString();
}

} // namespace

QString MainShellWindow::chartSymbolForTest() const { return thChartText(*this, true); }

QString MainShellWindow::chartTimeframeForTest() const { return thChartText(*this, false); }

QString MainShellWindow::activeSymbolForTest() const { return symbolBus() ? symbolBus()->symbol() : QString(); }

bool MainShellWindow::hasDockNamedForTest(const QString& name) const {
    return m_dockManager && m_dockManager->findDockWidget(name) != nullptr;
}

int MainShellWindow::extraChartCountForTest() const { return static_cast<int>(thExtraCharts(*this).size()); }

QString MainShellWindow::extraChartSymbolForTest(int n) const {
    const QList<ExtraPanel> charts = thExtraCharts(*this);
    return n >= 0 && n < charts.size() ? charts[n].symbol : QString();
}

int MainShellWindow::visibleChartDockCountForTest() const {
    int shown = thShown(thPrimaryChartDock(*this)) ? 1 : 0;
    for (const ExtraPanel& record : thExtraCharts(*this))
        shown += thShown(record.dock) ? 1 : 0;
    return shown;
}

QList<QString> MainShellWindow::chartV3AreaDockNamesForTest() const {
    QList<QString> names;
    const ads::CDockWidget* dock = thPrimaryChartDock(*this);
    if (const ads::CDockAreaWidget* area = dock ? dock->dockAreaWidget() : nullptr)
        for (const ads::CDockWidget* member : area->dockWidgets())
            names.append(member->objectName());
    return names;
}

void MainShellWindow::setExtraChartSymbolForTest(int n, const QString& symbol) {
    const QList<ExtraPanel> charts = thExtraCharts(*this);
    if (n < 0 || n >= charts.size() || !charts[n].widget)
        return;
    const QString canonical = canonicalUserSymbol(symbol);
    if (canonical.isEmpty())
        return;
    QMetaObject::invokeMethod(charts[n].widget, "setSymbol", Qt::DirectConnection, Q_ARG(QString, canonical));
}

void MainShellWindow::broadcastFakeTradeForTest(const QString& symbol, double price) {
    if (TradeBus* bus = tradeBus()) {
        bus->injectMainThread(symbol, price, 1, true);
        return;
    }
    if (WsStreamClient* client = streamClient())
        emit client->tradeReceived(symbol, price, 1, true);
}

MainShellWindow::ChartDockState MainShellWindow::chartDockStateForTest() const {
    ChartDockState state;
    const ads::CDockWidget* dock = thPrimaryChartDock(*this);
    if (!dock)
        return state;
    const ads::CDockAreaWidget* area = dock->dockAreaWidget();
    state.dockNull = false;
    state.areaNull = area == nullptr;
    state.closed = dock->isClosed();
    state.floating = dock->isFloating();
    state.autoHide = false; // this docking library has no auto-hide side bars
    state.dockVisible = dock->isVisible();
    state.currentTab = dock->isCurrentTab();
    state.areaVisible = area && area->isVisible();
    return state;
}

} // namespace quorvane
