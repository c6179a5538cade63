// Each extra chart holds exactly one depth subscription, for its current symbol: the new one is
// taken before the old one is given back, so the channel never drops while the chart moves.
#include "chart/ExtraCharts.h"
#include "chart/DepthHeatLayer.h"
#include "chart/SessionStatsLayer.h"
#include "chart/ChartLayerList.h"

#include <DockAreaWidget.h>
#include <DockContainerWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QPointer>
#include <QSettings>
#include <QTimer>

#include "chart/ChartEvents.h"
#include "chart/ChartParts.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDock.h"
#include "chart/ChartGexData.h"
#include "chart/ChartThemeSettings.h"
#include "core/Translation.h"
#include "data/DepthBook.h"
#include "data/FeedReceivers.h"
#include "data/LiveChartFetcher.h"
#include "data/MarketFeed.h"
#include "data/TradeBus.h"
#include "data/WsStreamClient.h"
#include "market/CryptoSymbols.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/WindowRegistries.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"
#include "shell/docks/ExtraPanels.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/docks/PanelDocks.h"
#include "shell/hooks/TestHookSources.h"

namespace quorvane {
namespace {

// Builds extra chart docks and connects each one to the feed, history, gamma data and theme of its
// window. fillExtraChartDock does the wiring for both routes: makeChartV3Instance, which then
// records the dock itself, and the builder set in registerExtraCharts, which leaves recording to
// the restore. The chart, its ExtraChartDepth, its ExtraPanel record and the tab title each carry
// the symbol, and the symbolChanged handler moves the last three along with the chart. The
// callbacks filled in registerExtraCharts reach the charts by walking those records, so an
// unrecorded chart gets no depth books, clock changes or theme switches.
QString chartTitle(const QString& symbol) { return QStringLiteral("Chart \u00B7 %1").arg(symbol); }

// ES stands in when canonicalUserSymbol gives back an empty string, so the dock is built with a
// symbol to subscribe and to show in its tab.
QString canonicalOrEs(const QString& symbol) {
    const QString c = canonicalUserSymbol(symbol);
    return c.isEmpty() ? QStringLiteral("ES") : c;
}

// The depth subscription of one extra chart, given back when the chart goes with its dock.
class ExtraChartDepth : public QObject {
public:
    // Takes the subscription at construction. The parent passed in is the chart widget, so Qt's
    // child deletion runs the destructor and gives the subscription back without an explicit call.
    ExtraChartDepth(MarketFeed* feed, const QString& symbol, QObject* parent)
        : QObject(parent), m_feed(feed), m_symbol(symbol) {
        setObjectName(QStringLiteral("extraChartDepth"));
        if (m_feed && m_feed->streamClient())
            m_feed->invokeOnStream("subscribeDepth", m_symbol);
    }
    // Sends the release only while the feed and its stream client still exist and a symbol is
    // held; at shutdown the feed may already be gone.
    ~ExtraChartDepth() override {
        if (m_feed && m_feed->streamClient() && !m_symbol.isEmpty())
            m_feed->invokeOnStream("unsubscribeDepth", m_symbol);
    }
    const QString& symbol() const { return m_symbol; }
    // Going from ES to NQ sends subscribe NQ, then unsubscribe ES, and only then stores NQ,
    // because the release needs the old symbol. The caller filters out an unchanged symbol first.
    // Without a stream client just the stored symbol changes.
    void move(const QString& next) {
        if (m_feed && m_feed->streamClient()) {
            m_feed->invokeOnStream("subscribeDepth", next);
            m_feed->invokeOnStream("unsubscribeDepth", m_symbol);
        }
        m_symbol = next;
    }

private:
    // Turns null if the feed is destroyed before the chart, which is what the checks before each
    // invokeOnStream rely on.
    QPointer<MarketFeed> m_feed;
    QString m_symbol;
};

// Builds the chart into `dock` and wires it; the caller records and places the dock.
QWidget* fillExtraChartDock(ShellHost& window, ads::CDockWidget* dock, const QString& symbol) {
    // A window without a core still gets a chart: the engine and the feed are then null, and the
    // steps that need them are skipped.
    AppCore* core = window.core();
    ChartParts* chart = makeChartParts(core ? core->engine() : nullptr, dock);
    QWidget* const widget = chart->widget();
    // The callback reads the symbol each time it is asked, so the set follows later symbol changes
    // without being registered again.
    if (core && core->feed())
        core->feed()->symbolsInUse().add(widget, [chart](QSet<QString>& out) { out.insert(chart->symbol()); });
    // Set before the symbolChanged handlers below are connected, so this first symbol does not run
    // them. That is why the title, the depth subscription and the first gamma fetch are each done
    // by hand in this function.
    chart->setSymbol(symbol);
    // A restore makes the dock as a bare "Chart"; a saved symbol equal to this one announces no
    // change, so the tab is named here.
    dock->setWindowTitle(chartTitle(symbol));
    // Must come before the first fetchHistory below, which asks for the chart's timeframe as it
    // stands then.
    if (TimeframeBus* bus = window.timeframeBus())
        chart->setTimeframe(bus->timeframe());

    applySharedChartOverlays(chart);
    QSettings s;
    chart->layers().get<SessionStatsLayer>().setEnabled(
        s.value(QStringLiteral("overlays/sessionStats"), true).toBool());

    // Each extra chart keeps its own theme choice under its dock's object name.
    PrimaryChartRegistry* registry = PrimaryChartRegistry::of(window);
    // The dock needs its final object name before this function is called, since the theme choice
    // is looked up and stored under it.
    const QString key = dock->objectName();
    applyPersistedChartTheme(chart, key, registry->chartTheme());
    wireChartThemeOverride(window, chart, key);
    QPointer<ShellHost> win(&window);
    QObject::connect(&chart->events(), &ChartEvents::filmRoomRequested, &window,
                     [win](const QString& symbol, qint64 from, qint64 to, const QString& label) {
                         if (win)
                             win->openGameFilm(symbol, from, to, false, label, false, 0);
                     });
    QObject::connect(&chart->events(), &ChartEvents::patternMemoryRequested, &window,
                     [win](const QString& symbol, qint64 timeMs, const QString& caption) {
                         if (win)
                             win->openPatternMemory(symbol, timeMs, caption);
                     });

    dock->setWidget(widget);
    // Closing the dock deletes it together with the chart widget inside, and the widget's child
    // ExtraChartDepth then gives the subscription back.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, true);

    // The symbol and timeframe were set before this connection existed, so the first history is
    // requested directly instead of waiting for historyRequested.
    if (LiveChartFetcher* fetcher = window.chartFetcher()) {
        QObject::connect(&chart->events(), &ChartEvents::historyRequested, fetcher, &LiveChartFetcher::fetchHistory);
        wireChartScrollBack(window, chart);
        fetcher->fetchHistory(symbol, chart->timeframe());
    }

    MarketFeed* feed = core ? core->feed() : nullptr;
    if (feed && feed->streamClient()) {
        // The widget is the context object, so the connection ends with the chart. Being queued,
        // each batch is handled from the event loop of the widget's thread, not inside the
        // sender's emit.
        if (TradeBus* trades = feed->tradeBus())
            QObject::connect(
                trades, &TradeBus::tradesReceived, widget, [chart](const TradeTickList& batch) { chart->setLastTrades(batch); },
                Qt::QueuedConnection);
    }
    // Created even without a feed, because the handler below compares new symbols with the one
    // held here.
    auto* depth = new ExtraChartDepth(feed, symbol, widget);

    QPointer<ads::CDockWidget> guardDock(dock);
    QObject::connect(&chart->events(), &ChartEvents::symbolChanged, dock, [win, guardDock, depth](const QString& raw) {
        const QString next = canonicalUserSymbol(raw);
        // An empty canonical symbol leaves subscription, record and title as they were. Comparing
        // with the depth symbol also stops a different spelling of the same symbol from
        // subscribing again.
        if (next.isEmpty() || !win || !guardDock || next == depth->symbol())
            return;
        depth->move(next);
        // The record is looked up by dock and may not exist yet, as callers add it after the chart
        // is built; the depth and the title move regardless.
        if (PanelDocks* docks = win->panelDocks())
            if (ExtraPanel* record = docks->extraPanels().find(guardDock))
                record->symbol = next;
        guardDock->setWindowTitle(tr_("Chart \u00B7 %1").arg(next));
    });
    // The gamma cycle lives above this floor; it is asked by name.
    const auto fetchGex = [win] {
        if (!win)
            return;
        // The object name and the method name are both resolved at run time, so renaming either
        // one compiles but stops the fetch. The queued call leaves the current build or symbol
        // change to finish first.
        if (QObject* gex = win->findChild<QObject*>(QStringLiteral("gexWiring"), Qt::FindDirectChildrenOnly))
            QMetaObject::invokeMethod(gex, "fetchGex", Qt::QueuedConnection);
    };
    fetchGex();
    QObject::connect(&chart->events(), &ChartEvents::symbolChanged, widget, [fetchGex](const QString&) { fetchGex(); });
    // Announced once the wiring is complete, but before the caller has added the record, so
    // windowCharts does not list this chart yet.
    registry->announceExtraBuilt(chart);
    return widget;
}

ads::CDockWidget* primaryChartDock(ShellHost& window) {
    KeyedDocks* keyed = window.keyedDocks();
    return keyed ? keyed->dockByStem("ChartCanvasV3") : nullptr;
}

} // namespace

// An extra panel counts when its kind is chartV3 and its widget holds a chart. The list is empty
// when no primary chart is open and no such panel is recorded.
QList<ChartParts*> windowCharts(ShellHost& window) {
    QList<ChartParts*> out;
    if (ChartParts* primary = PrimaryChartRegistry::of(window)->chart.get())
        out.append(primary);
    if (PanelDocks* docks = window.panelDocks())
        for (const ExtraPanel& r : docks->extraPanels().records())
            if (ChartParts* chart = chartPartsIn(r.widget); chart && r.kind == QLatin1String("chartV3"))
                out.append(chart);
    return out;
}

ads::CDockWidget* makeChartV3Instance(ShellHost& window, const QString& symbol, const QString& objectName) {
    PanelDocks* docks = window.panelDocks();
    if (!docks || !window.dockManager())
        return nullptr;
    // The number is taken even when the caller supplies a name. With n = 3 and an empty name the
    // dock becomes "chartV3extra#3"; with a given name that name stays, and 3 is kept only as the
    // record's seq.
    const int n = docks->extraPanels().takeNumber();
    const QString canonical = canonicalOrEs(symbol);
    const QString name = objectName.isEmpty() ? QStringLiteral("chartV3extra#%1").arg(n) : objectName;
    auto* dock = new ads::CDockWidget(chartTitle(canonical));
    // Has to precede fillExtraChartDock, which reads the object name as the theme key.
    dock->setObjectName(name);
    QWidget* chart = fillExtraChartDock(window, dock, canonical);
    ExtraPanel record;
    record.dock = dock;
    record.widget = chart;
    record.kind = QStringLiteral("chartV3");
    record.symbol = canonical;
    record.seq = n;
    docks->extraPanels().add(record);
    return dock;
}

ads::CDockWidget* addExtraChartV3(ShellHost& window) {
    ads::CDockManager* manager = window.dockManager();
    const SymbolBus* bus = window.symbolBus();
    const QString symbol = bus && !bus->symbol().isEmpty() ? bus->symbol() : QStringLiteral("ES");
    ads::CDockWidget* dock = makeChartV3Instance(window, symbol, QString());
    if (!dock || !manager)
        return dock;
    ads::CDockWidget* primary = primaryChartDock(window);
    ads::CDockAreaWidget* area = primary ? primary->dockAreaWidget() : nullptr;
    // Tabs into the primary chart's area only while that area is visible; otherwise the new dock
    // goes to the centre of the manager.
    if (area && area->isVisible())
        manager->addDockWidgetTabToArea(dock, area);
    else
        manager->addDockWidget(ads::CenterDockWidgetArea, dock);
    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
    // The area the dock landed in, or the container around it, can itself be hidden, and making
    // the dock current would then show nothing. Both are shown explicitly.
    if (ads::CDockAreaWidget* placed = dock->dockAreaWidget()) {
        placed->setCurrentDockWidget(dock);
        if (placed->isHidden())
            placed->show();
        if (ads::CDockContainerWidget* container = placed->dockContainer(); container && container->isHidden())
            container->show();
    }
    return dock;
}

void onAddAnotherChartV3(ShellHost& window) {
    if (primaryChartDock(window))
        addExtraChartV3(window);
    else
        window.openPanelByOpener("onAddChartCanvasV3Panel");
}

void registerExtraCharts(AppCore& core) {
    // Books reach the extra charts through the feed's hand-over, as every other depth receiver's
    // do: one posted call takes a turn's books, and a window that fell behind is handed the
    // newest of each symbol rather than every book it missed.
    AppCore* owner = &core;
    // Each book is offered to every extra chart in every window of this core. The symbol goes
    // along with it, as this loop does not match it against the chart's own.
    core.receivers().depth.fill(DepthReceiver::ExtraCharts, [owner](const QString& symbol, const DepthBookPtr& book) {
        forWindowRegistriesOf<PrimaryChartRegistry>(owner, [&](const PrimaryChartRegistry& registry) {
            auto* window = qobject_cast<ShellHost*>(registry.parent());
            PanelDocks* docks = window ? window->panelDocks() : nullptr;
            if (!docks)
                return;
            for (const ExtraPanel& r : docks->extraPanels().records())
                if (ChartParts* chart = chartPartsIn(r.widget); chart && r.kind == QLatin1String("chartV3"))
                    chart->layers().get<DepthHeatLayer>().ingestDepthBook(symbol, book);
        });
    });
    // What the self-test hooks read off any chart panel, the primary or an extra one.
    TestHookSources& hooks = TestHookSources::of(core);
    // Returns -1 when the panel holds no chart, which keeps that case apart from a chart with 0
    // levels.
    hooks.chartGexLevelCount = [](QWidget* w) {
        ChartParts* chart = chartPartsIn(w);
        return chart ? int(chart->layers().get<ChartGexData>().levels().size()) : -1;
    };
    hooks.chartGexEnabled = [](QWidget* w) {
        ChartParts* chart = chartPartsIn(w);
        return chart && chart->layers().get<ChartGexData>().levelsEnabled();
    };
    hooks.chartLastTrade = [](QWidget* w) {
        ChartParts* chart = chartPartsIn(w);
        return chart ? chart->series().lastTradePrice() : 0.0;
    };
    // With a dock the workspace restore made (its saved name kept), the chart is built into it
    // and the restore records it; without one, the window's slot is asking for another chart.
    core.dockBuilders().set(QLatin1String(kExtraChartBuilderKey),
                            [](DockHost& host, ads::CDockWidget* dock) -> QWidget* {
                                ShellHost& window = host.shellWindow();
                                // The null return tells that no widget was built into a dock here;
                                // onAddAnotherChartV3 creates and places its own.
                                if (!dock) {
                                    onAddAnotherChartV3(window);
                                    return nullptr;
                                }
                                // The number is not used for a name, since the restored dock keeps
                                // its saved one. ES below is only the starting symbol: when the
                                // saved one is set, the symbolChanged handler moves the
                                // subscription and the title.
                                if (PanelDocks* docks = window.panelDocks())
                                    docks->extraPanels().takeNumber();
                                // The restore hands the saved symbol over once the chart exists.
                                return fillExtraChartDock(window, dock, QStringLiteral("ES"));
                            });
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshExtraCharts, [](ShellHost& w) {
        PanelDocks* docks = w.panelDocks();
        if (!docks)
            return;
        for (const ExtraPanel& r : docks->extraPanels().records()) {
            if (!r.widget)
                continue;
            // Charts are told directly. A gameFilm panel is reached by method name, and only if
            // its meta-object has that method; without it, the panel is just repainted like the
            // other kinds.
            if (ChartParts* chart = chartPartsIn(r.widget); chart && r.kind == QLatin1String("chartV3"))
                chart->onDisplayClockChanged();
            else if (r.kind == QLatin1String("gameFilm") &&
                     r.widget->metaObject()->indexOfMethod("onDisplayClockChanged()") >= 0)
                QMetaObject::invokeMethod(r.widget, "onDisplayClockChanged", Qt::DirectConnection);
            else
                r.widget->update();
        }
    });
    // A chart with a theme of its own keeps it; the others follow the window's new theme.
    core.tables().themeSwitch.fill(ThemeSwitchStep::ExtraChartThemes, [](ShellHost& w, bool) {
        PanelDocks* docks = w.panelDocks();
        if (!docks)
            return;
        // Read once for the window, so the charts without an override all receive the same theme.
        const ChartTheme& theme = PrimaryChartRegistry::of(w)->chartTheme();
        for (const ExtraPanel& r : docks->extraPanels().records())
            if (ChartParts* chart = chartPartsIn(r.widget);
                chart && r.kind == QLatin1String("chartV3") && chart->themeOverrideName().isEmpty())
                chart->setChartTheme(theme);
    });
}

} // namespace quorvane
