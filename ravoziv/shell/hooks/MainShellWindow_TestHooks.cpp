// The window's self-test hooks: each reads or drives one surface of the window from the GUI
// thread and, when that surface does not exist, answers with its missing-surface value and
// does nothing else. Surfaces of the floors above the shell (gamma on charts and order-flow
// windows, the gamma cache, the Overview panel, the chat) are read through the readers their
// subsystems fill in TestHookSources.
#include "shell/MainShellWindow.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QApplication>

#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "market/CryptoSymbols.h"
#include "shell/AppCore.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/hooks/TestHookSources.h"
#include "core/Logging.h"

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

TestHookSources* thSources(const MainShellWindow& w) { return TestHookSources::find(w.core()); }

// The first extra chart whose record matches, by recorded symbol or by dock object name.
QWidget* thExtraChartWhere(const MainShellWindow& w, const QString& text, bool byObjectName) {
    for (const ExtraPanel& record : thExtraCharts(w)) {
        const QString key = byObjectName ? (record.dock ? record.dock->objectName() : QString()) : record.symbol;
        if (key == text)
            return record.widget;
    }
    return nullptr;
}

int thChartGexCount(const MainShellWindow& w, QWidget* chart) {
    const TestHookSources* sources = thSources(w);
    return chart && sources && sources->chartGexLevelCount ? sources->chartGexLevelCount(chart) : -1;
}

std::optional<TestHookSources::FlowReading> thFlow(const MainShellWindow& w, bool tpo) {
    const TestHookSources* sources = thSources(w);
    if (!sources || !sources->flowWindow)
        return std::nullopt;
    return sources->flowWindow(const_cast<MainShellWindow&>(w), tpo);
}

void thSettle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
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

QList<QString> MainShellWindow::overviewSymbolsForTest() const {
    const TestHookSources* sources = thSources(*this);
    if (!sources || !sources->overviewSymbols)
        return {};
    return sources->overviewSymbols(const_cast<MainShellWindow&>(*this)).value_or(QList<QString>{});
}

void MainShellWindow::injectGexForTest(const QString& symbol, const QList<RavozivGexLevel>& levels) {
    if (const TestHookSources* sources = thSources(*this); sources && sources->injectGex)
        sources->injectGex(*this, symbol, levels);
}

int MainShellWindow::chartGexLevelCountBySymbolForTest(const QString& symbol) const {
    return thChartGexCount(*this, thExtraChartWhere(*this, symbol, false));
}

bool MainShellWindow::chartGexEnabledBySymbolForTest(const QString& symbol) const {
    QWidget* chart = thExtraChartWhere(*this, symbol, false);
    const TestHookSources* sources = thSources(*this);
    return chart && sources && sources->chartGexEnabled && sources->chartGexEnabled(chart);
}

int MainShellWindow::chartGexLevelCountByObjNameForTest(const QString& objectName) const {
    return thChartGexCount(*this, thExtraChartWhere(*this, objectName, true));
}

int MainShellWindow::primaryChartGexLevelCountForTest() const {
    return thChartGexCount(*this, mainChartOf(const_cast<MainShellWindow&>(*this)));
}

int MainShellWindow::gexCacheLevelCountForTest(const QString& symbol) const {
    const TestHookSources* sources = thSources(*this);
    if (!sources || !sources->gexCacheLevelCount)
        return -1;
    return sources->gexCacheLevelCount(const_cast<MainShellWindow&>(*this), symbol).value_or(-1);
}

int MainShellWindow::footprintGexLevelCountForTest() const {
    const auto flow = thFlow(*this, false);
    return flow ? flow->gexLevels : -1;
}

bool MainShellWindow::footprintGexEnabledForTest() const {
    const auto flow = thFlow(*this, false);
    return flow && flow->gexEnabled;
}

QString MainShellWindow::footprintSymbolForTest() const {
    const auto flow = thFlow(*this, false);
    return flow ? flow->symbol : QString();
}

void MainShellWindow::revealFootprintForTest() {
    if (const TestHookSources* sources = thSources(*this); sources && sources->revealFootprint)
        sources->revealFootprint(*this);
}

int MainShellWindow::tpoGexLevelCountForTest() const {
    const auto flow = thFlow(*this, true);
    return flow ? flow->gexLevels : -1;
}

bool MainShellWindow::tpoGexEnabledForTest() const {
    const auto flow = thFlow(*this, true);
    return flow && flow->gexEnabled;
}

QString MainShellWindow::tpoSymbolForTest() const {
    const auto flow = thFlow(*this, true);
    return flow ? flow->symbol : QString();
}

double MainShellWindow::extraChartLastTradeForTest(int n) const {
    const QList<ExtraPanel> charts = thExtraCharts(*this);
    const TestHookSources* sources = thSources(*this);
    if (n < 0 || n >= charts.size() || !charts[n].widget || !sources || !sources->chartLastTrade)
        return 0;
    return sources->chartLastTrade(charts[n].widget);
}

bool MainShellWindow::submitChatTextForTest(const QString& text) {
    const TestHookSources* sources = thSources(*this);
    return sources && sources->submitChatText && sources->submitChatText(*this, text);
}

void MainShellWindow::simulateLostChartDockForTest(const QString& mode) {
    if (!m_dockManager || !m_keyedDocks)
        return;
    ads::CDockWidget* dock = thPrimaryChartDock(*this);
    if (!dock) {
        m_keyedDocks->openByStem("ChartCanvasV3");
        dock = thPrimaryChartDock(*this);
        if (!dock)
            return;
    }
    if (!dock->dockAreaWidget())
        m_dockManager->addDockWidget(ads::CenterDockWidgetArea, dock);
    if (mode == QLatin1String("close")) {
        dock->closeDockWidget();
    } else if (mode == QLatin1String("autohide")) {
        // This docking library has no auto-hide side bars: the dock stays as it was.
        logFormatted(LogLevel::Info, "Test hooks: auto-hide is not available; the chart dock stays docked");
    } else if (mode == QLatin1String("restore")) {
        dock->closeDockWidget();
        const QByteArray state = m_dockManager->saveState();
        dock->toggleView(true);
        thSettle();
        m_dockManager->restoreState(state);
        thSettle();
    } else {
        m_dockManager->removeDockWidget(dock);
    }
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
