// The gamma subsystem's wiring into the window; see GexWiring.h. The window stays unaware of
// it: everything is reached through the core's tables and the surfaces' own registries.
#include "options/gex/GexWiring.h"

#include "shell/windows/SignInGateWiring.h"

#include "chart/ChartParts.h"
#include "chart/DepthHeatLayer.h"
#include "chart/ChartEvents.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartSeries.h"
#include "chart/ChartDock.h"
#include "chart/ChartTheme.h"
#include "core/LiveSettings.h"
#include "core/Translation.h"
#include "data/FeedReceivers.h"
#include "data/FeedSummaries.h"
#include "data/PanelDataFetcher.h"
#include "data/gamma/GexSymbol.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "market/CryptoSymbols.h"
#include "options/gex/ChartFeedRules.h"
#include "options/gex/GammaAlertSync.h"
#include "options/gex/GexFanOut.h"
#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexProfileWindow.h"
#include "options/gex/ShipWatchWiring.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderGammaTarget.h"
#include "orderflow/flowkit/OrderflowDocks.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/DockGeometry.h"
#include "shell/docks/PanelDocks.h"
#include "shell/feeds/WindowFeeds.h"
#include "shell/hooks/TestHookSources.h"
#include "data/feeds/BarFeed.h"
#include "data/TradeBus.h"

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDebug>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

namespace quorvane {
namespace {

// The dock of this name holds the window's main gamma panel. buildGexProfileDock compares against
// it to choose the primary role, and addAnotherGexProfile looks the main dock up by it, so both
// must go on using this one constant.
constexpr const char* kGexPrimaryObjectName = "gex-profile-panel";

// One list for the whole process, across windows. The entries are QPointers, which turn null by
// themselves when a window takes its wiring down, so the destructor has nothing to unregister;
// allWirings drops the null entries.
QList<QPointer<GexWindowWiring>>& gexWiringRegistry() {
    static QList<QPointer<GexWindowWiring>> list;
    return list;
}

} // namespace

// The window is the QObject parent and so owns the wiring. Everything is connected here, once per
// window; other code comes through of(), which hands back this same object.
GexWindowWiring::GexWindowWiring(ShellHost& window) : QObject(&window), m_window(window) {
    // of() searches by exactly this name. If the two strings differed, each call of of() would
    // build another wiring with its own cycle and its own connections.
    setObjectName(QStringLiteral("gexWiring"));
    m_cycle = new GexFetchCycle(this);
    GexFetchCycle::Hooks hooks;
    hooks.sourceSymbols = [this] { return sourceSymbols(); };
    hooks.applyToSurfaces = [this] { applyGexToSurfaces(); };
    // g is already in the form gexSymbolFor gives, so each panel's symbol is mapped before the
    // comparison. Panels showing the same underlying book all receive the path.
    hooks.sessionPathReady = [this](const QString& g, const QList<QPointF>& path) {
        for (GexProfileWindow* panel : gammaPanels())
            if (gexSymbolFor(panel->symbol()) == g)
                panel->setSessionPath(path);
    };
    hooks.chartFeeds = [this] { fetchChartFeeds(); };
    hooks.retireVanished = [this](const QString& g, const QList<RavozivGexLevel>& levels) {
        // The armed set is read from the settings on first use, so it must be loaded before the
        // test below, or an armed symbol would look unarmed. A symbol that is no longer armed
        // still passes while the memory holds miss counts for it.
        ensureArmedLoaded();
        if (m_armed.contains(g) || m_gammaMemory.missCounts.contains(g))
            gammaalerts::retireVanished(m_window, g, levels, m_gammaMemory);
    };
    hooks.bookReply = [this](const GexBookSnapshot& reply) { gammaalerts::deliverBookReply(m_window, reply); };
    // A refused gamma fetch asks the account for a fresh token; a new token fetches again.
    hooks.refreshToken = [this] {
        if (SignInService* s = SignInService::find(m_window.core()); s && s->refreshNow)
            s->refreshNow();
    };
    // The hooks are in place before the connections below can set off a fetch, since a fetch asks
    // sourceSymbols which symbols to load.
    m_cycle->setHooks(hooks);
    if (PrimaryChartRegistry* charts = PrimaryChartRegistry::of(m_window)) {
        connect(charts, &PrimaryChartRegistry::extraChartBuilt, this, &GexWindowWiring::joinExtraChart);
        // The primary chart fetches its feeds for every symbol it moves to, as extra charts do.
        connect(charts, &PrimaryChartRegistry::chartBuilt, this, [](Chart* chart) { followChartSymbol(chart, false); });
        // A primary chart built before this wiring existed has already sent its chartBuilt, so it
        // is followed here by hand; one built later comes in through the connection above.
        if (Chart* primary = charts->primary())
            followChartSymbol(primary, false);
    }
    if (SignInService* s = SignInService::find(m_window.core()))
        connect(s, &SignInService::tokenChanged, this, [this] {
            // The cycle learns of the new token first, and only then do the two fetches start, so
            // they run against the cycle's state after the change.
            m_cycle->onTokenChanged();
            fetchGex();
            fetchChartFeeds();
        });
    gexWiringRegistry().append(this);
}

GexWindowWiring::~GexWindowWiring() = default;

// Returns the living wirings and prunes the dead entries on the way. The index moves on only past
// an entry that is kept, because removeAt shifts the next one into place: with [A, null, B], A is
// taken at 0, the null at 1 is removed, B is now at 1 and is taken, and the result is [A, B].
QList<GexWindowWiring*> GexWindowWiring::allWirings() {
    QList<GexWindowWiring*> out;
    auto& list = gexWiringRegistry();
    for (qsizetype i = 0; i < list.size();) {
        if (!list[i]) {
            list.removeAt(i);
            continue;
        }
        out.append(list[i]);
        ++i;
    }
    return out;
}

// Finds the window's wiring or creates it on the first call. The constructor names the new object
// and parents it to the window, so the next call finds it. Looking at direct children only keeps
// the search short and away from objects nested deeper.
GexWindowWiring* GexWindowWiring::of(ShellHost& window) {
    if (auto* w = window.findChild<GexWindowWiring*>(QStringLiteral("gexWiring"), Qt::FindDirectChildrenOnly))
        return w;
    return new GexWindowWiring(window);
}

// A snapshot gathered anew on each call, so docks opened or closed since the last one are
// accounted for. A registry that the window or core does not have leaves its field as
// GexSurfaceSet sets it up; callers therefore test the primary pointers before use.
GexSurfaceSet GexWindowWiring::surfaces() const {
    GexSurfaceSet s;
    if (PrimaryChartRegistry* reg = PrimaryChartRegistry::of(m_window))
        s.primaryChart = reg->primary();
    AppCore* core = m_window.core();
    if (core) {
        if (DomLadderList* ladders = domLadders(*core))
            s.primaryDom = ladders->primaryGammaTarget();
        if (OrderflowWindowList* flow = orderflowWindows(*core)) {
            s.footprints = flow->footprintWindows();
            s.tpos = flow->tpoWindows();
        }
    }
    if (PanelDocks* docks = m_window.panelDocks())
        for (const ExtraPanel& r : docks->extraPanels().records())
            s.extras.append(GexSurfaceSet::Extra{r.kind, r.widget});
    s.primaryPanel = primaryPanel;
    return s;
}

// The primary panel comes first, then the panels among the extra docks. The contains test keeps a
// panel that is both primary and recorded as an extra from being listed, and so updated, twice.
QList<GexProfileWindow*> GexWindowWiring::gammaPanels() const {
    QList<GexProfileWindow*> out;
    if (primaryPanel)
        out.append(primaryPanel);
    if (PanelDocks* docks = m_window.panelDocks())
        for (const ExtraPanel& r : docks->extraPanels().records())
            if (auto* p = qobject_cast<GexProfileWindow*>(r.widget); p && !out.contains(p))
                out.append(p);
    return out;
}

// Gathers the symbols that gamma data is wanted for, as the surfaces spell them. Nothing is mapped
// or deduplicated here: with the bus and the primary chart both on ES, the list holds ES twice.
QStringList GexWindowWiring::sourceSymbols() {
    QStringList out;
    if (SymbolBus* bus = m_window.symbolBus())
        out.append(bus->symbol());
    const GexSurfaceSet s = surfaces();
    if (s.primaryChart)
        out.append(s.primaryChart->symbol());
    if (s.primaryDom)
        out.append(s.primaryDom->symbol());
    if (s.primaryPanel)
        out.append(s.primaryPanel->symbol());
    for (FootprintV2Window* f : s.footprints)
        out.append(f->symbol());
    for (TpoV2Window* t : s.tpos)
        out.append(t->symbol());
    // The extras share one record type, so each widget is asked what it is, and the first cast
    // that succeeds supplies the symbol. An extra of another kind adds nothing.
    for (const GexSurfaceSet::Extra& e : s.extras) {
        if (auto* p = qobject_cast<GexProfileWindow*>(e.widget))
            out.append(p->symbol());
        else if (auto* c = dynamic_cast<Chart*>(e.widget))
            out.append(c->symbol());
        else if (auto* d = dynamic_cast<LadderGammaTarget*>(e.widget))
            out.append(d->symbol());
    }
    // Armed symbols count as sources even when no surface shows them, so that their alerts keep
    // getting fresh levels after the panel that armed them is closed.
    for (const QString& armed : armedSymbols())
        out.append(armed);
    // The dealer-book rules' symbols are fetched too, so that their books keep arriving.
    if (AlertsModel* model = AlertsWiring::of(m_window)->model())
        for (const QString& symbol : model->armedBookSymbols())
            out.append(symbol);
    return out;
}

// Pushes the cache out to the surfaces, then brings the armed alerts and the narrator in line with
// the same cache. The leading :: on the inner call picks the free function; without it the name
// would resolve to this method.
void GexWindowWiring::applyGexToSurfaces() {
    GexFanOutHooks hooks;
    hooks.statusFor = [this](const QString& g) { return m_cycle->statusFor(g); };
    ::quorvane::applyGexToSurfaces(m_cycle->cache(), surfaces(), hooks);
    // m_gammaMemory is handed to every sync, to the retiring hook and to disarm, so what one of
    // them notes about a symbol is there for the next.
    for (const QString& g : armedSymbols())
        gammaalerts::syncSymbol(m_window, g, m_cycle->cache(), m_gammaMemory);
    // New walls and flips reach the narrator's watched levels at once.
    if (auto* narration = m_window.findChild<ShipWatchWiring*>(QStringLiteral("shipWatchWiring"), Qt::FindDirectChildrenOnly))
        narration->pushShipWatchLevels(m_window.onScreenFocusSymbol());
}

void GexWindowWiring::fetchGex() { m_cycle->fetchGex(); }

// Asks for one chart's period levels unless its marker says that no request is due. The marker
// lives as a property on the chart's widget, so it goes with the chart and each chart is judged
// separately.
void GexWindowWiring::fetchPeriodLevels(Chart* chart, const QString& symbol) {
    if (!chart)
        return;
    QWidget* widget = chart->widget();
    const std::optional<QString> marker =
        periodLevelsMarker(widget->property("_periodLvlSym").toString(), symbol, QDateTime::currentMSecsSinceEpoch());
    if (!marker)
        return;
    // Written before the request starts, so a call that comes while the answer is still under way
    // already has this attempt to judge by.
    widget->setProperty("_periodLvlSym", *marker);
    // The fetcher is a child of the widget and the widget is the context of both handlers, so
    // closing the chart ends the request's objects and no handler runs on a dead chart. Otherwise
    // each handler disposes of the fetcher itself.
    auto* fetcher = new PanelDataFetcher(widget);
    QPointer<QWidget> guard(widget);
    // The chart's own spelling is remembered, not the symbol parameter: extra charts pass a
    // canonical form, which may differ from chart->symbol() and would then make the check in the
    // handler reject a good answer.
    const QString asked = chart->symbol();
    QObject::connect(fetcher, &PanelDataFetcher::fetched, widget, [fetcher, guard, chart, asked](const QByteArray& body) {
        fetcher->deleteLater();
        // The answer for a symbol the chart has left since is that symbol's levels, not these bars'.
        if (!guard || chart->symbol() != asked)
            return;
        // A body that cannot be parsed yields no value and leaves the chart's present levels
        // standing.
        if (const std::optional<QList<ChartPeriodLevel>> levels = parsePeriodLevels(body))
            chart->setPeriodLevels(*levels);
    });
    QObject::connect(fetcher, &PanelDataFetcher::failed, widget, [fetcher, guard, symbol](const QString& reason) {
        qDebug() << "period-levels fetch failed" << symbol << fetcher->lastHttpStatus() << reason;
        // The attempt's marker is wiped, so a failed request does not hold back the next call the
        // way an answered one does.
        if (guard)
            guard->setProperty("_periodLvlSym", QString());
        fetcher->deleteLater();
    });
    fetcher->fetch(periodLevelsPath(symbol), 15000);
}

// Seeds the depth heat layer with past episodes. heatHistoryRequest weighs whether the layer is
// on, the last marker, the time and the first loaded bar; no value means nothing to ask for now.
// The handlers follow the same ownership and symbol checks as fetchPeriodLevels.
void GexWindowWiring::fetchHeatHistory(Chart* chart, const QString& symbol) {
    ChartParts* parts = partsOf(chart);
    if (!parts)
        return;
    QWidget* widget = chart->widget();
    const std::optional<HeatHistoryRequest> request =
        heatHistoryRequest(chart->layers().get<DepthHeatLayer>().enabled(), widget->property("_heatSeedSym").toString(),
                           symbol, QDateTime::currentMSecsSinceEpoch(), parts->series().loadedFirstBarMs());
    if (!request)
        return;
    // The marker has two stages: this one notes the attempt, and the handler replaces it once
    // episodes have been seeded. For ES the final value is "ES@ok".
    widget->setProperty("_heatSeedSym", request->marker);
    auto* fetcher = new PanelDataFetcher(widget);
    QPointer<QWidget> guard(widget);
    const QString asked = chart->symbol();
    QObject::connect(fetcher, &PanelDataFetcher::fetched, widget,
                     [fetcher, guard, chart, symbol, asked](const QByteArray& body) {
                         fetcher->deleteLater();
                         // Another symbol's book is not this chart's heat, and its marker not this one's.
                         if (!guard || chart->symbol() != asked)
                             return;
                         QJsonParseError error;
                         const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
                         if (error.error != QJsonParseError::NoError || !doc.isObject())
                             return;
                         // A reply without an "episodes" array reads as an empty array here, and
                         // so takes the same way out as an empty answer.
                         const QJsonArray episodes = doc.object().value(QStringLiteral("episodes")).toArray();
                         // An empty answer keeps the attempt's marker, so the next try waits for the next bucket.
                         if (episodes.isEmpty())
                             return;
                         chart->layers().get<DepthHeatLayer>().seedHeatHistory(episodes);
                         guard->setProperty("_heatSeedSym", symbol + QStringLiteral("@ok"));
                     });
    QObject::connect(fetcher, &PanelDataFetcher::failed, widget, [fetcher, guard, symbol](const QString& reason) {
        qDebug() << "heat-history fetch failed" << symbol << fetcher->lastHttpStatus() << reason;
        // A failure clears the marker so that a later call may ask again, unlike an empty answer,
        // which leaves the attempt noted.
        if (guard && !symbol.isEmpty())
            guard->setProperty("_heatSeedSym", QString());
        fetcher->deleteLater();
    });
    fetcher->fetch(request->path, request->timeoutMs);
}

// Callers need not check whether the data is already there: each of the two feeds keeps its own
// marker and decides for itself, so one may ask while the other stays quiet.
void GexWindowWiring::fetchChartFeedsFor(Chart* chart, const QString& symbol) {
    fetchHeatHistory(chart, symbol);
    fetchPeriodLevels(chart, symbol);
}

// Goes over the charts on screen. The primary chart's symbol is used as it stands, while an extra
// chart's is made canonical first; a chart whose symbol comes out empty is passed over.
void GexWindowWiring::fetchChartFeeds() {
    const GexSurfaceSet s = surfaces();
    if (s.primaryChart && !s.primaryChart->symbol().isEmpty())
        fetchChartFeedsFor(s.primaryChart, s.primaryChart->symbol());
    for (const GexSurfaceSet::Extra& e : s.extras)
        if (auto* chart = e.kind == QLatin1String("chartV3") ? dynamic_cast<Chart*>(e.widget) : nullptr)
            if (const QString symbol = canonicalUserSymbol(chart->symbol()); !symbol.isEmpty())
                fetchChartFeedsFor(chart, symbol);
}

void GexWindowWiring::joinExtraChart(Chart* chart) {
    if (!chart)
        return;
    // Once the chart stands (its restore has handed it its symbol), then on every new symbol.
    QPointer<QWidget> guard(chart->widget());
    // A zero timer runs on the next turn of the event loop, after the code that is building the
    // chart has returned. The symbol is read then, not now, because it may not be set yet.
    QTimer::singleShot(0, chart->widget(), [guard, chart] {
        if (guard)
            if (const QString symbol = canonicalUserSymbol(chart->symbol()); !symbol.isEmpty())
                fetchChartFeedsFor(chart, symbol);
    });
    followChartSymbol(chart, true);
}

// Fetches the chart's feeds on each symbol change; canonical says whether the symbol is normalised
// first, as for extra charts. Every call adds a connection, so a chart should pass through here
// once. The widget is the context, so the connection ends with it.
void GexWindowWiring::followChartSymbol(Chart* chart, bool canonical) {
    if (!chart)
        return;
    QPointer<QWidget> guard(chart->widget());
    connect(&chart->events(), &ChartEvents::symbolChanged, chart->widget(),
            [guard, chart, canonical](const QString& raw) {
                if (const QString symbol = canonical ? canonicalUserSymbol(raw) : raw; guard && !symbol.isEmpty())
                    fetchChartFeedsFor(chart, symbol);
            });
}

// Reads the saved symbols once; after that m_armed is the truth and the settings are only written.
// Code that touches m_armed directly must call this first.
void GexWindowWiring::ensureArmedLoaded() {
    if (m_armedLoaded)
        return;
    m_armedLoaded = true;
    for (const QString& s : livesettings::value(QStringLiteral("gamma/armedSymbols")).toStringList())
        m_armed.insert(s);
}

// The reference is to the live set, so a loop over it must not arm or disarm symbols on the way.
const QSet<QString>& GexWindowWiring::armedSymbols() {
    ensureArmedLoaded();
    return m_armed;
}

void GexWindowWiring::setGammaAlertsArmed(const QString& symbol, bool armed) {
    // Loading first protects the saved list: the whole set is written back below, so with A and B
    // saved, arming C must write A, B and C. On an unloaded set it would write C alone.
    ensureArmedLoaded();
    const QString s = gexSymbolFor(symbol);
    if (s.isEmpty())
        return;
    if (armed)
        m_armed.insert(s);
    else
        m_armed.remove(s);
    // A QSet has no fixed order; sorting gives the same stored list for the same symbols each
    // time.
    QStringList list(m_armed.cbegin(), m_armed.cend());
    list.sort();
    QSettings().setValue(QStringLiteral("gamma/armedSymbols"), list);
    if (QStatusBar* bar = m_window.statusBar())
        bar->showMessage(armed
                             ? tr_("Gamma level alerts armed \u2014 %1 \u00b7 walls, zero-\u03b3, expected move \u00b7 "
                                   "they follow the book")
                                   .arg(s)
                             : tr_("Gamma level alerts disarmed \u2014 %1").arg(s),
                         armed ? 6000 : 4000);
    // The other panels on the same mapped symbol are switched too, so that their toggles agree
    // with the one just used.
    for (GexProfileWindow* panel : gammaPanels())
        if (gexSymbolFor(panel->symbol()) == s)
            panel->setAlertsArmed(armed);
    // Arming works from the levels already cached, so alerts need not wait for the next fetch.
    if (armed)
        gammaalerts::syncSymbol(m_window, s, m_cycle->cache(), m_gammaMemory);
    else
        gammaalerts::disarm(m_window, s, m_gammaMemory);
}

namespace {

void gexEnsureBars(ShellHost& window, const QString& symbol) {
    if (WindowFeeds* feeds = WindowFeeds::of(&window); feeds && feeds->barFeed())
        feeds->barFeed()->ensureSymbol(symbol);
}

// A profile beside the main one takes its prints straight from the trade bus, queued like the
// window's own handlers; the connection goes with the panel when its dock closes. The
// per-symbol fan-out feeds the main profile only, so no panel counts a print twice.
void gexFollowTradeBus(ShellHost& window, GexProfileWindow* panel) {
    TradeBus* trades = window.tradeBus();
    if (!trades || !panel)
        return;
    QObject::connect(
        trades, &TradeBus::tradesReceived, panel,
        [panel](const TradeTickList& batch) {
            // Ticks of every symbol in the batch are passed on; each call carries the tick's
            // symbol for the panel to tell them apart.
            for (const TradeTick& t : batch)
                panel->setLastTrade(t.symbol, t.price, t.size, t.buy);
        },
        Qt::QueuedConnection);
}

} // namespace

// Builds the panel inside a dock that already exists. The primary one is given the window's symbol
// bus and becomes wiring->primaryPanel; any other gets no bus and takes its trades from the trade
// bus.
QWidget* buildGexProfileDock(DockHost& dockHost, ads::CDockWidget* dock) {
    ShellHost& window = dockHost.shellWindow();
    if (!dock)
        return nullptr;
    GexWindowWiring* wiring = GexWindowWiring::of(window);
    // A dock that has no name yet counts as the primary too.
    const bool primary = dock->objectName() == QLatin1String(kGexPrimaryObjectName) || dock->objectName().isEmpty();
    AppCore* core = window.core();
    auto* panel = new GexProfileWindow(core ? core->engine() : nullptr, primary ? window.symbolBus() : nullptr, dock);
    dock->setWidget(panel);
    if (PrimaryChartRegistry* reg = PrimaryChartRegistry::of(window))
        panel->setTheme(reg->chartTheme());
    // From here on surfaces(), gammaPanels() and the summary receiver reach this panel, which is
    // why it is not joined to the trade bus as well.
    if (primary)
        wiring->primaryPanel = panel;
    else
        gexFollowTradeBus(window, panel);
    panel->setAlertsArmed(wiring->armedSymbols().contains(gexSymbolFor(panel->symbol())));
    QObject::connect(panel, &GexProfileWindow::gammaAlertsToggled, wiring,
                     [wiring](const QString& symbol, bool armed) { wiring->setGammaAlertsArmed(symbol, armed); });
    if (primary) {
        // The title follows the panel while the panel follows the bus.
        dock->setWindowTitle(panelSymTitle(QStringLiteral("Gamma Stream"), panel->symbol()));
        if (SymbolBus* bus = window.symbolBus())
            QObject::connect(bus, &SymbolBus::symbolChanged, dock, [dock, panel] {
                // Once the user has pinned a symbol, a bus change no longer touches the title; the
                // pinned handler below sets it instead.
                if (panel->followsBus())
                    dock->setWindowTitle(panelSymTitle(QStringLiteral("Gamma Stream"), panel->symbol()));
            });
    }
    QObject::connect(panel, &GexProfileWindow::pinnedSymbolChanged, wiring,
                     [&window, wiring, dock, panel](const QString& s) {
                         dock->setWindowTitle(tr_("Gamma Stream \u00b7 %1").arg(s));
                         gexEnsureBars(window, s);
                         panel->setAlertsArmed(wiring->armedSymbols().contains(gexSymbolFor(s)));
                         wiring->fetchGex();
                         wiring->cycle()->fetchGexSessionPath(gexSymbolFor(s));
                     });
    // A new surface shows what the cache holds at once and asks for its symbol.
    QTimer::singleShot(0, wiring, &GexWindowWiring::fetchGex);
    return panel;
}

// Creates an extra panel in a dock of its own, but does not place the dock: the caller adds it to
// the dock manager. Returns null when the window has no panel docks.
ads::CDockWidget* makeGexProfileInstance(ShellHost& window, const QString& symbol, const QString& objectName) {
    PanelDocks* docks = window.panelDocks();
    if (!docks)
        return nullptr;
    // The number is taken even when the caller supplies a name, since it is also the record's
    // sequence. With number 3 and no name given, the dock is called "gexExtra#3".
    const int n = docks->extraPanels().takeNumber();
    QString pinned = canonicalUserSymbol(symbol);
    if (pinned.isEmpty())
        pinned = QStringLiteral("ES");
    const QString name = objectName.isEmpty() ? QStringLiteral("gexExtra#%1").arg(n) : objectName;
    auto* dock = new ads::CDockWidget(tr_("Gamma Stream \u00b7 %1").arg(pinned));
    dock->setObjectName(name);
    GexWindowWiring* wiring = GexWindowWiring::of(window);
    AppCore* core = window.core();
    auto* panel = new GexProfileWindow(core ? core->engine() : nullptr, nullptr, dock);
    if (PrimaryChartRegistry* reg = PrimaryChartRegistry::of(window))
        panel->setTheme(reg->chartTheme());
    // Pinned before pinnedSymbolChanged is connected, so this first symbol does not run the
    // handler; the bars, the alert state and the fetch are therefore seen to by hand below.
    panel->setPinnedSymbol(pinned);
    dock->setWidget(panel, ads::CDockWidget::AutoScrollArea);
    // Closing the dock deletes it together with its panel, so the handlers hold it through a
    // QPointer or use the panel as context.
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, true);
    ExtraPanel record;
    record.dock = dock;
    record.widget = panel;
    record.kind = QStringLiteral("gexProfile");
    record.symbol = pinned;
    record.seq = n;
    // The record is how surfaces() and gammaPanels() find this panel, so it must be added before
    // the fetch below for the pinned symbol to be among the sources.
    docks->extraPanels().add(record);
    gexFollowTradeBus(window, panel);
    gexEnsureBars(window, pinned);
    QPointer<ads::CDockWidget> guard(dock);
    QObject::connect(panel, &GexProfileWindow::pinnedSymbolChanged, wiring,
                     [&window, wiring, guard, panel](const QString& s) {
                         if (!guard)
                             return;
                         // The record's symbol has to follow the panel's, or whoever reads the
                         // records would see the symbol the dock was opened with.
                         if (PanelDocks* d = window.panelDocks())
                             if (ExtraPanel* r = d->extraPanels().find(guard))
                                 r->symbol = s;
                         guard->setWindowTitle(tr_("Gamma Stream \u00b7 %1").arg(s));
                         gexEnsureBars(window, s);
                         wiring->fetchGex();
                         wiring->cycle()->fetchGexSessionPath(gexSymbolFor(s));
                         panel->setAlertsArmed(wiring->armedSymbols().contains(gexSymbolFor(s)));
                         panel->markContentDirty();
                     });
    QObject::connect(panel, &GexProfileWindow::gammaAlertsToggled, wiring,
                     [wiring](const QString& s, bool armed) { wiring->setGammaAlertsArmed(s, armed); });
    panel->setAlertsArmed(wiring->armedSymbols().contains(gexSymbolFor(pinned)));
    panel->markContentDirty();
    wiring->fetchGex();
    QTimer::singleShot(1200, wiring, &GexWindowWiring::fetchGex);
    return dock;
}

// Three cases: with no main dock yet, the main one is opened; with the main one closed, it is
// brought back; only with the main one open is an extra panel made. The first use therefore never
// leaves an extra panel without a main one.
void addAnotherGexProfile(ShellHost& window) {
    ads::CDockManager* manager = window.dockManager();
    if (!manager)
        return;
    ads::CDockWidget* main = manager->findDockWidget(QLatin1String(kGexPrimaryObjectName));
    if (!main) {
        window.openPanelByOpener("onAddGexProfilePanel");
        return;
    }
    if (main->isClosed()) {
        window.surfaceSingletonDock(main, "gexProfile");
        return;
    }
    // The extra starts on the bus symbol in its gamma form, or on ES when there is no bus or the
    // symbol has no such form.
    QString symbol = gexSymbolFor(window.symbolBus() ? window.symbolBus()->symbol() : QString());
    if (symbol.isEmpty())
        symbol = QStringLiteral("ES");
    ads::CDockWidget* dock = makeGexProfileInstance(window, symbol, QString());
    if (!dock)
        return;
    // The new dock becomes a tab beside the main panel when that area is visible; otherwise it
    // goes to the right edge, where it can be seen.
    if (main->dockAreaWidget() && main->dockAreaWidget()->isVisible())
        manager->addDockWidgetTabToArea(dock, main->dockAreaWidget());
    else
        manager->addDockWidget(ads::RightDockWidgetArea, dock);
    dock->toggleView(true);
    dock->raise();
    dock->setAsCurrentTab();
}

// Fills the core's tables with callbacks and touches no window yet. Each callback receives its
// window and calls GexWindowWiring::of, so whichever runs first for a window creates its wiring.
void registerGammaSubsystem(AppCore& core) {
    // The self-test hooks store levels in the window's cache as given and read it back.
    TestHookSources& hooks = TestHookSources::of(core);
    hooks.injectGex = [](ShellHost& w, const QString& symbol, const QList<RavozivGexLevel>& levels) {
        GexWindowWiring* wiring = GexWindowWiring::of(w);
        wiring->cycle()->cache().gexLevelCache.insert(symbol, levels);
        wiring->applyGexToSurfaces();
    };
    // No value means that the symbol has no gamma form at all, whereas 0 means that it has one but
    // nothing is cached for it.
    hooks.gexCacheLevelCount = [](ShellHost& w, const QString& symbol) -> std::optional<int> {
        const QString key = gexSymbolFor(symbol);
        if (key.isEmpty())
            return std::nullopt;
        return int(GexWindowWiring::of(w)->cycle()->cache().gexLevelCache.value(key).size());
    };
    // The alerts model evaluates the automatic gamma alerts: the panels' toggle arms.
    GexProfileWindow::setGammaAlertsAvailable(true);
    ActionTargets::of(core).windowActions.insert(QStringLiteral("panel.gamma.addAnother"), &addAnotherGexProfile);
    core.dockBuilders().set(QStringLiteral("gexProfile"), &buildGexProfileDock);
    core.tables().wire.fill(WireStep::GammaAndLevels, [](ShellHost& w) {
        GexWindowWiring* wiring = GexWindowWiring::of(w);
        GexFetchCycle* cycle = wiring->cycle();
        cycle->startRefreshTimer();
        if (SymbolBus* bus = w.symbolBus())
            QObject::connect(bus, &SymbolBus::symbolChanged, wiring, &GexWindowWiring::fetchGex);
        // Qt lets a coarse timer drift by about 5 percent: this one is due by 2625 ms at the
        // latest and the 3000 ms one at 2850 ms at the earliest, so on an idle loop the gamma
        // fetch still comes first.
        QTimer::singleShot(2500, Qt::CoarseTimer, wiring, &GexWindowWiring::fetchGex);
        QTimer::singleShot(3000, Qt::CoarseTimer, wiring, [wiring] {
            // The surfaces are read when the timer fires, so a chart built in the meantime is
            // found.
            const GexSurfaceSet s = wiring->surfaces();
            if (s.primaryChart && !s.primaryChart->symbol().isEmpty())
                GexWindowWiring::fetchChartFeedsFor(s.primaryChart, s.primaryChart->symbol());
        });
    });
    core.receivers().summaries.fill(SummaryReceiver::GexProfileWindow, [&core](const SymAgg& agg) {
        Q_UNUSED(core);
        // The summary names no window, so the primary panel of every window gets it. Extra panels
        // are left out, as they count their trades from the trade bus.
        for (GexWindowWiring* wiring : GexWindowWiring::allWirings())
            if (GexProfileWindow* panel = wiring->primaryPanel)
                panel->setLastTrade(agg.symbol, agg.lastPrice, agg.lastSize, agg.lastBuy);
    });
    // The focused gamma panel's commands.
    const struct {
        const char* id;
        void (GexProfileWindow::*run)();
    } commands[] = {{"panel.gamma.cycleView", &GexProfileWindow::cycleGammaView},
                    {"panel.gamma.toggleZeroDteLens", &GexProfileWindow::toggleZeroDteLens},
                    {"panel.gamma.toggleAlerts", &GexProfileWindow::toggleAlertsArmed}};
    for (const auto& c : commands) {
        // Copied by value into the action: the commands array is local and gone by the time a
        // command runs.
        const auto run = c.run;
        ActionTargets::of(core).panelActions.insert(
            QString::fromLatin1(c.id),
            ActionTargets::PanelAction{QByteArrayLiteral("quorvane::GexProfileWindow"), [run](QWidget* w) {
                                           if (auto* panel = qobject_cast<GexProfileWindow*>(w))
                                               (panel->*run)();
                                       }});
    }
    // The panels write the book's times in the display clock's zone; their timers may be asleep.
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshGammaPanels, [](ShellHost& w) {
        for (GexProfileWindow* panel : GexWindowWiring::of(w)->gammaPanels())
            panel->redrawTimes();
    });
    core.tables().themeSwitch.fill(ThemeSwitchStep::GammaPanels, [](ShellHost& w, bool) {
        GexWindowWiring* wiring = GexWindowWiring::of(w);
        // The theme is read from the registry at this step, so the registry must already carry the
        // new one when the table reaches it.
        if (PrimaryChartRegistry* reg = PrimaryChartRegistry::of(w))
            for (GexProfileWindow* panel : wiring->gammaPanels())
                panel->setTheme(reg->chartTheme());
    });
}

} // namespace quorvane
