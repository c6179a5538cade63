// The grid dock is a single dock that is hidden, not deleted, on close; the panel lives as long
// as the dock, and the record of it is a guarded pointer so a torn-down grid is simply skipped.
#include "chart/grid/ChartGridDock.h"

#include <DockWidget.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSettings>
#include <QVariant>

#include "chart/ChartDock.h"
#include "chart/grid/ChartGridPanel.h"
#include "data/FeedReceivers.h"
#include "data/HeldTradeStreams.h"
#include "data/LiveChartFetcher.h"
#include "market/CryptoSymbols.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/TimeframeBus.h"
#include "shell/WindowRegistries.h"
#include "shell/docks/KeyedDocks.h"
#include "shell/workspace/WorkspaceSession.h"

namespace quorvane {

// Builds the chart grid panel inside its dock, connects it to history, timeframe, symbol groups
// and live trades, and saves and restores its state. A per-window registry records the grid, the
// dock, the held trade streams and the last linked symbol, and the other functions go through it.
// It enters itself in the list of live registries on construction and leaves it on destruction,
// which is how trade batches find the grids. `registerChartGrid` installs the application-wide
// callbacks, and `buildChartGridDock` runs when a dock is made; the keys one saves under are those
// the other reads.
ChartGridRegistry::ChartGridRegistry(QObject* window) : QObject(window) {
    setObjectName(QStringLiteral("chartGridRegistry"));
    liveWindowRegistries<ChartGridRegistry>().append(this);
}

// Leaving the list here keeps `gridsOf` from walking over a destroyed registry.
ChartGridRegistry::~ChartGridRegistry() { liveWindowRegistries<ChartGridRegistry>().removeOne(this); }

// Works out the whole set afresh on each call, so it can be called after any change without
// tracking what changed. A closed dock or missing grid yields an empty set. `streams` stays null
// when the dock was built without a feed, and then nothing is done.
void ChartGridRegistry::holdPaneStreams() {
    if (!streams)
        return;
    streams->hold(grid && dock && !dock->isClosed() ? grid->paneSymbols() : QSet<QString>());
}

// Creates the registry on first use as a child of the window, so Qt deletes it with the window.
// The search covers direct children only, so a registry belonging to something nested deeper isn't
// picked up.
ChartGridRegistry* ChartGridRegistry::of(ShellHost& window) {
    if (auto* r = window.findChild<ChartGridRegistry*>(QString(), Qt::FindDirectChildrenOnly))
        return r;
    return new ChartGridRegistry(&window);
}

QList<ChartGridPanel*> ChartGridRegistry::gridsOf(const AppCore* core) {
    QList<ChartGridPanel*> out;
    forWindowRegistriesOf<ChartGridRegistry>(core, [&](const ChartGridRegistry& r) {
        if (r.grid)
            out.append(r.grid);
    });
    return out;
}

QWidget* buildChartGridDock(DockHost& host, ads::CDockWidget* dock) {
    ShellHost& window = host.shellWindow();
    AppCore* core = window.core();
    auto* grid = new ChartGridPanel(core ? core->engine() : nullptr, dock);
    ChartGridRegistry* registry = ChartGridRegistry::of(window);
    registry->grid = grid;
    registry->dock = dock;
    // Made once and kept if the dock is built again for the same window.
    if (core && core->feed() && !registry->streams)
        registry->streams = std::make_unique<HeldTradeStreams>(core->feed());
    grid->setChartTheme(PrimaryChartRegistry::of(window)->chartTheme());
    grid->wireEveryPane(wireChartNotices);
    dock->setWidget(grid);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);

    if (LiveChartFetcher* fetcher = window.chartFetcher()) {
        QObject::connect(grid, &ChartGridPanel::historyRequested, fetcher, &LiveChartFetcher::fetchHistory);
        QObject::connect(grid, &ChartGridPanel::olderHistoryRequested, fetcher, &LiveChartFetcher::fetchHistoryPage);
        QObject::connect(fetcher, &LiveChartFetcher::olderHistoryDone, grid, &ChartGridPanel::noteOlderHistoryResult);
    }
    if (TimeframeBus* bus = window.timeframeBus()) {
        QObject::connect(bus, &TimeframeBus::timeframeChanged, grid, &ChartGridPanel::setActiveTimeframe);
        // The signal reports only later changes, so the current timeframe is applied by hand. This
        // comes before the layout is restored, so that what the layout brings back has the last
        // word.
        grid->applyTimeframeToAll(bus->timeframe());
    }
    // The panes as the trader left them, before the group hands the grid its symbol.
    const QJsonObject layout =
        QJsonDocument::fromJson(QSettings().value(QStringLiteral("chartGrid/layout")).toString().toUtf8()).object();
    // The linked symbol is taken over only along with a layout that was restored. The relay below
    // compares against it, so a group handing over that same symbol at start leaves the restored
    // panes alone.
    if (grid->restoreLayout(layout))
        registry->linkedSymbol = layout.value(QStringLiteral("linkedSymbol")).toString();
    if (LinkGroupManager* groups = window.linkGroups()) {
        // The callbacks given to the groups hold guarded pointers, because the groups may still
        // call them after the grid or registry is gone.
        QPointer<ChartGridPanel> guard(grid);
        QPointer<ChartGridRegistry> linked(registry);
        relaySymbolToPanel(groups, dock, [guard, linked](const QString& symbol) {
            if (!guard || !linked || symbol == linked->linkedSymbol)
                return;
            // Recorded before the panel is told, so anything that reacts during `setActiveSymbol`
            // already sees the new value.
            linked->linkedSymbol = symbol;
            guard->setActiveSymbol(symbol);
        });
        const QString name = dock->objectName();
        // The reverse direction, from a pick in the grid to its group. The canonical symbol is
        // recorded before `publish`, so if the group hands that same spelling back, the relay
        // above stops it instead of setting the panel again.
        QObject::connect(grid, &ChartGridPanel::activeSymbolChanged, groups,
                         [groups, name, linked](const QString& symbol) {
                             if (linked)
                                 linked->linkedSymbol = canonicalUserSymbol(symbol);
                             // Out of every group ("None") nothing hands it back: noted here, so
                             // the next start restores the pick, not the last symbol handed.
                             groups->noteDockSymbol(name, canonicalUserSymbol(symbol));
                             groups->publish(groups->groupOf(name), symbol);
                         });
        installLinkGroupSelector(groups, dock);
    }
    grid->restoreStudies(QSettings().value(QStringLiteral("studies/chartGrid")).toByteArray());
    QPointer<ChartGridRegistry> guardRegistry(registry);
    const auto hold = [guardRegistry] {
        if (guardRegistry)
            guardRegistry->holdPaneStreams();
    };
    QObject::connect(grid, &ChartGridPanel::paneSymbolsChanged, registry, hold);
    QObject::connect(dock, &ads::CDockWidget::viewToggled, registry, hold);
    // Queued so that the streams are looked at again only once the grid's destruction is over; the
    // guarded pointer is null by then and the set held becomes empty.
    QObject::connect(grid, &QObject::destroyed, registry, hold, Qt::QueuedConnection);
    // Symbols restored above changed before these connections existed, so the first hold is made
    // directly.
    registry->holdPaneStreams();
    return grid;
}

ads::CDockWidget* createChartGridDock(ShellHost& window) {
    // Null when the window has no keyed docks, so callers have to check the result.
    KeyedDocks* keyed = window.keyedDocks();
    return keyed ? keyed->createDockByStem("ChartGrid") : nullptr;
}

void registerChartGrid(AppCore& core) {
    core.dockBuilders().set(QStringLiteral("chartGrid"), buildChartGridDock);

    AppCore* owner = &core;
    // The grids are looked up for each batch, so windows opened or closed later need no
    // registration of their own, and only those of this core receive its trades.
    core.receivers().trades.fill(TradeReceiver::ChartGrid, [owner](const TradeTickList& batch) {
        for (ChartGridPanel* grid : ChartGridRegistry::gridsOf(owner))
            grid->onLiveTrades(batch);
    });
    // Each connection holds the streams again for the symbols shown at that moment. A window
    // without a grid gets an empty registry here, whose null `streams` makes the call do nothing.
    core.tables().connected.fill(ConnectedReceiver::ChartGridSymbols,
                                 [](ShellHost& w) { ChartGridRegistry::of(w)->holdPaneStreams(); });
    core.tables().displayTimezone.fill(DisplayTimezoneStep::RefreshChartGrid, [](ShellHost& w) {
        if (ChartGridPanel* grid = ChartGridRegistry::of(w)->grid)
            grid->onDisplayClockChanged();
    });
    // The chart's own position has already made the new theme the window's.
    core.tables().themeSwitch.fill(ThemeSwitchStep::ChartGridTheme, [](ShellHost& w, bool) {
        if (ChartGridPanel* grid = ChartGridRegistry::of(w)->grid)
            grid->setChartTheme(PrimaryChartRegistry::of(w)->chartTheme());
    });
    addWorkspaceContributor(
        core, QStringLiteral("chartGrid"), [](const ShellHost& window, QMap<QString, QVariant>& map) {
            // Without a grid the stored studies stay as they are for the next one.
            const auto* r = window.findChild<ChartGridRegistry*>(QString(), Qt::FindDirectChildrenOnly);
            if (!r || !r->grid)
                return;
            map.insert(QStringLiteral("studies/chartGrid"), r->grid->serializeStudies());
            // A key of its own: an older build reads the studies as before and ignores it.
            QJsonObject layout = r->grid->saveLayout();
            // Stored inside the panel's own layout object, so symbol and panes are saved and read
            // back as one value. The key must match the one `buildChartGridDock` looks up.
            layout.insert(QStringLiteral("linkedSymbol"), r->linkedSymbol);
            map.insert(QStringLiteral("chartGrid/layout"),
                       QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact)));
        });
}

} // namespace quorvane
