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

// The kind recorded for extra chart panels; records of other kinds are passed over by every hook
// that counts or indexes charts.
const QLatin1String kThChartKind("chartV3");

// The chart records in their recorded order, and the base of the index n used by the hooks: for
// records chart, other, chart, the second chart is n = 1. The primary chart is not looked up here.
// Without panel docks the list is empty.
QList<ExtraPanel> thExtraCharts(const MainShellWindow& w) {
    QList<ExtraPanel> charts;
    if (PanelDocks* docks = w.panelDocks())
        for (const ExtraPanel& record : docks->extraPanels().records())
            if (record.kind == kThChartKind)
                charts.append(record);
    return charts;
}

// The primary chart lives among the keyed docks, not the extra panels, hence a lookup of its own;
// null when the docks or that dock do not exist.
ads::CDockWidget* thPrimaryChartDock(const MainShellWindow& w) {
    return w.keyedDocks() ? w.keyedDocks()->dockByStem("ChartCanvasV3") : nullptr;
}

// Asks whether the dock's area is visible, not the dock itself, so a chart tabbed behind another
// one still counts as shown.
bool thShown(const ads::CDockWidget* dock) {
    if (!dock || dock->isClosed())
        return false;
    const ads::CDockAreaWidget* area = dock->dockAreaWidget();
    return area && area->isVisible();
}

// Reads the main chart through the functions in ActionTargets, so this code needs no chart type.
// The const_cast is there because mainChartOf takes a mutable window; nothing is changed here.
QString thChartText(const MainShellWindow& w, bool symbol) {
    auto& window = const_cast<MainShellWindow&>(w);
    QWidget* chart = mainChartOf(window);
    ActionTargets* targets = ActionTargets::find(w.core());
    if (!chart || !targets)
        return QString();
    const auto& read = symbol ? targets->chartSymbol : targets->chartTimeframe;
    return read ? read(chart) : QString();
}

// Can be null, and the individual readers can be unset; callers check both before they call.
TestHookSources* thSources(const MainShellWindow& w) { return TestHookSources::find(w.core()); }

// The first extra chart whose record matches, by recorded symbol or by dock object name.
QWidget* thExtraChartWhere(const MainShellWindow& w, const QString& text, bool byObjectName) {
    // The first match wins, so of two charts on one symbol the earlier record answers. The
    // comparison is exact, and a record without a dock has an empty name as its key.
    for (const ExtraPanel& record : thExtraCharts(w)) {
        const QString key = byObjectName ? (record.dock ? record.dock->objectName() : QString()) : record.symbol;
        if (key == text)
            return record.widget;
    }
    return nullptr;
}

// -1 means no chart or no reader, which keeps it apart from 0, a chart without levels.
int thChartGexCount(const MainShellWindow& w, QWidget* chart) {
    const TestHookSources* sources = thSources(w);
    return chart && sources && sources->chartGexLevelCount ? sources->chartGexLevelCount(chart) : -1;
}

// One reading serves both order-flow windows: false selects the footprint, true the TPO window.
// Each hook then takes one field and puts its own missing value in place of an empty result.
std::optional<TestHookSources::FlowReading> thFlow(const MainShellWindow& w, bool tpo) {
    const TestHookSources* sources = thSources(w);
    if (!sources || !sources->flowWindow)
        return std::nullopt;
    return sources->flowWindow(const_cast<MainShellWindow&>(w), tpo);
}

// Docking changes are partly finished by posted events, so a few rounds are run before the layout
// is touched again.
void thSettle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

} // namespace

// Only the window inherits the hooks.
const MainShellWindow& WindowTestHooks::shell() const { return static_cast<const MainShellWindow&>(*this); }
// The cast is unchecked: it holds because the hooks are a base of the window, and would be
// undefined for a hooks object standing alone.
MainShellWindow& WindowTestHooks::shell() { return static_cast<MainShellWindow&>(*this); }

QString WindowTestHooks::chartSymbolForTest() const { return thChartText(shell(), true); }

QString WindowTestHooks::chartTimeframeForTest() const { return thChartText(shell(), false); }

// Reads the symbol bus, whereas chartSymbolForTest asks the main chart itself, so a test can
// compare the two.
QString WindowTestHooks::activeSymbolForTest() const {
    return shell().symbolBus() ? shell().symbolBus()->symbol() : QString();
}

bool WindowTestHooks::hasDockNamedForTest(const QString& name) const {
    return shell().dockManager() && shell().dockManager()->findDockWidget(name) != nullptr;
}

// Asks just whether the dock is open: unlike thShown it does not look at the area, so an open DOM
// inside a hidden area still counts.
bool WindowTestHooks::isPrimaryDomSurfacedForTest() const {
    const KeyedDocks* keyed = shell().keyedDocks();
    const ads::CDockWidget* dock = keyed ? keyed->dockByStem("DomV2") : nullptr;
    return dock && !dock->isClosed();
}

int WindowTestHooks::extraChartCountForTest() const { return static_cast<int>(thExtraCharts(shell()).size()); }

QString WindowTestHooks::extraChartSymbolForTest(int n) const {
    const QList<ExtraPanel> charts = thExtraCharts(shell());
    return n >= 0 && n < charts.size() ? charts[n].symbol : QString();
}

// With the primary chart shown and two extra charts of which one is closed, this gives 1 + 1 + 0 =
// 2. Charts stacked as tabs in one visible area count one by one.
int WindowTestHooks::visibleChartDockCountForTest() const {
    int shown = thShown(thPrimaryChartDock(shell())) ? 1 : 0;
    for (const ExtraPanel& record : thExtraCharts(shell()))
        shown += thShown(record.dock) ? 1 : 0;
    return shown;
}

// The names of the docks sharing the primary chart's area, its own included; empty when that dock
// is missing or has no area.
QList<QString> WindowTestHooks::chartV3AreaDockNamesForTest() const {
    QList<QString> names;
    const ads::CDockWidget* dock = thPrimaryChartDock(shell());
    if (const ads::CDockAreaWidget* area = dock ? dock->dockAreaWidget() : nullptr)
        for (const ads::CDockWidget* member : area->dockWidgets())
            names.append(member->objectName());
    return names;
}

void WindowTestHooks::setExtraChartSymbolForTest(int n, const QString& symbol) {
    const QList<ExtraPanel> charts = thExtraCharts(shell());
    if (n < 0 || n >= charts.size() || !charts[n].widget)
        return;
    // The symbol goes through the canonical form for user input first; when nothing remains, the
    // chart keeps the symbol it has.
    const QString canonical = canonicalUserSymbol(symbol);
    if (canonical.isEmpty())
        return;
    // Called by name because the chart is known here just as a QWidget: setSymbol must stay
    // invokable and take a QString, or the call fails at run time and not at compile time. The
    // direct connection means it has run when the hook returns.
    QMetaObject::invokeMethod(charts[n].widget, "setSymbol", Qt::DirectConnection, Q_ARG(QString, canonical));
}

void WindowTestHooks::broadcastFakeTradeForTest(const QString& symbol, double price) {
    // The bus is preferred, and the return keeps the trade from being sent a second time through
    // the stream client. The client's signal is the way in when there is no bus; with neither,
    // nothing happens.
    if (TradeBus* bus = shell().tradeBus()) {
        bus->injectMainThread(symbol, price, 1, true);
        return;
    }
    if (WsStreamClient* client = shell().streamClient())
        emit client->tradeReceived(symbol, price, 1, true);
}

// No reader, no panel and a panel without symbols all read as an empty list.
QList<QString> WindowTestHooks::overviewSymbolsForTest() const {
    const TestHookSources* sources = thSources(shell());
    if (!sources || !sources->overviewSymbols)
        return {};
    return sources->overviewSymbols(const_cast<MainShellWindow&>(shell())).value_or(QList<QString>{});
}

void WindowTestHooks::injectGexForTest(const QString& symbol, const QList<RavozivGexLevel>& levels) {
    if (const TestHookSources* sources = thSources(shell()); sources && sources->injectGex)
        sources->injectGex(shell(), symbol, levels);
}

// Searches the extra charts; the primary chart has its own hook. -1 covers both an unknown symbol
// and a missing reader.
int WindowTestHooks::chartGexLevelCountBySymbolForTest(const QString& symbol) const {
    return thChartGexCount(shell(), thExtraChartWhere(shell(), symbol, false));
}

// False also stands for a missing chart or reader; the level count hook, with its -1, tells a
// missing chart from one that has the levels switched off.
bool WindowTestHooks::chartGexEnabledBySymbolForTest(const QString& symbol) const {
    QWidget* chart = thExtraChartWhere(shell(), symbol, false);
    const TestHookSources* sources = thSources(shell());
    return chart && sources && sources->chartGexEnabled && sources->chartGexEnabled(chart);
}

// The dock's object name can single out one of several charts that share a symbol, where the
// lookup by symbol stops at the first.
int WindowTestHooks::chartGexLevelCountByObjNameForTest(const QString& objectName) const {
    return thChartGexCount(shell(), thExtraChartWhere(shell(), objectName, true));
}

int WindowTestHooks::primaryChartGexLevelCountForTest() const {
    return thChartGexCount(shell(), mainChartOf(const_cast<MainShellWindow&>(shell())));
}

// -1 both without a reader and when the reader has no value for the symbol.
int WindowTestHooks::gexCacheLevelCountForTest(const QString& symbol) const {
    const TestHookSources* sources = thSources(shell());
    if (!sources || !sources->gexCacheLevelCount)
        return -1;
    return sources->gexCacheLevelCount(const_cast<MainShellWindow&>(shell()), symbol).value_or(-1);
}

int WindowTestHooks::footprintGexLevelCountForTest() const {
    const auto flow = thFlow(shell(), false);
    return flow ? flow->gexLevels : -1;
}

bool WindowTestHooks::footprintGexEnabledForTest() const {
    const auto flow = thFlow(shell(), false);
    return flow && flow->gexEnabled;
}

QString WindowTestHooks::footprintSymbolForTest() const {
    const auto flow = thFlow(shell(), false);
    return flow ? flow->symbol : QString();
}

void WindowTestHooks::revealFootprintForTest() {
    if (const TestHookSources* sources = thSources(shell()); sources && sources->revealFootprint)
        sources->revealFootprint(shell());
}

int WindowTestHooks::tpoGexLevelCountForTest() const {
    const auto flow = thFlow(shell(), true);
    return flow ? flow->gexLevels : -1;
}

bool WindowTestHooks::tpoGexEnabledForTest() const {
    const auto flow = thFlow(shell(), true);
    return flow && flow->gexEnabled;
}

QString WindowTestHooks::tpoSymbolForTest() const {
    const auto flow = thFlow(shell(), true);
    return flow ? flow->symbol : QString();
}

// 0 is the answer for a bad index, a missing widget or a missing reader, so a test should send a
// nonzero price to tell a trade from a missing chart.
double WindowTestHooks::extraChartLastTradeForTest(int n) const {
    const QList<ExtraPanel> charts = thExtraCharts(shell());
    const TestHookSources* sources = thSources(shell());
    if (n < 0 || n >= charts.size() || !charts[n].widget || !sources || !sources->chartLastTrade)
        return 0;
    return sources->chartLastTrade(charts[n].widget);
}

bool WindowTestHooks::submitChatTextForTest(const QString& text) {
    const TestHookSources* sources = thSources(shell());
    return sources && sources->submitChatText && sources->submitChatText(shell(), text);
}

// Puts the primary chart dock into one of the states a user could lose it in. "close" closes it,
// "restore" loses it through a saved layout, "autohide" just logs, and any other text, the empty
// one included, takes the dock out of the manager.
void WindowTestHooks::simulateLostChartDockForTest(const QString& mode) {
    ads::CDockManager* manager = shell().dockManager();
    KeyedDocks* keyed = shell().keyedDocks();
    if (!manager || !keyed)
        return;
    ads::CDockWidget* dock = thPrimaryChartDock(shell());
    // There must be a dock to lose, so a missing one is opened first; if it still does not appear,
    // the hook gives up.
    if (!dock) {
        keyed->openByStem("ChartCanvasV3");
        dock = thPrimaryChartDock(shell());
        if (!dock)
            return;
    }
    // A dock without an area is placed in the centre, so that the modes below start from a docked
    // chart.
    if (!dock->dockAreaWidget())
        manager->addDockWidget(ads::CenterDockWidgetArea, dock);
    if (mode == QLatin1String("close")) {
        dock->closeDockWidget();
    } else if (mode == QLatin1String("autohide")) {
        // This docking library has no auto-hide side bars: the dock stays as it was.
        logFormatted(LogLevel::Info, "Test hooks: auto-hide is not available; the chart dock stays docked");
    } else if (mode == QLatin1String("restore")) {
        // The order matters: the layout is saved while the dock is closed, then the dock is
        // reopened, and restoring that layout closes it again. Saving after the reopening would
        // record an open dock and lose nothing.
        dock->closeDockWidget();
        const QByteArray state = manager->saveState();
        dock->toggleView(true);
        thSettle();
        manager->restoreState(state);
        thSettle();
    } else {
        // Unlike closing, this leaves the manager without the dock, so a lookup by name there no
        // longer finds it.
        manager->removeDockWidget(dock);
    }
}

WindowTestHooks::ChartDockState WindowTestHooks::chartDockStateForTest() const {
    ChartDockState state;
    const ads::CDockWidget* dock = thPrimaryChartDock(shell());
    // Without a dock the defaults of ChartDockState are the answer, and none of the fields below
    // is read.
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
    // False for a missing area as well as a hidden one; areaNull tells the two apart.
    state.areaVisible = area && area->isVisible();
    return state;
}

} // namespace quorvane
