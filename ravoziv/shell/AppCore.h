// The application core beneath the window: built by the entry before the main window, and
// constructible without any widget. It owns the long-lived services (the chart history
// fetcher, the symbol, timeframe and crosshair buses, the link groups, the tick coalescer and
// the market feed), refers to the engine handle and the event dispatcher, and holds the
// registries through which each subsystem plugs itself in from its own folder: the panel
// catalog, the feed's receiver tables and the window's ordered step tables.
#pragma once

#include <QObject>

#include <memory>

namespace quorvane {

class CrosshairBus;
class DockBuilders;
class EngineHandle;
class EventDispatcher;
class HeldTradeStreams;
class LinkGroupManager;
class LiveChartFetcher;
class MarketFeed;
class PanelCatalog;
class SymbolBus;
class TickCoalescer;
class TimeframeBus;
struct FeedReceivers;
struct ShellTables;

class AppCore : public QObject {
    Q_OBJECT
public:
    // Neither pointer is owned; both must outlive the core. Either may be null in tests.
    AppCore(EngineHandle* engine, EventDispatcher* dispatcher, QObject* parent = nullptr);
    ~AppCore() override;

    EngineHandle* engine() const { return m_engine; }
    // Whether this start is the first on this machine: the settings store held nothing when it
    // began (taken before the start's own writes; core/FirstStart.h).
    bool firstStart() const { return m_firstStart; }
    EventDispatcher* dispatcher() const { return m_dispatcher; }
    // Set by the entry before the window is built: the window's docks made during its
    // construction get their bodies when the desk first shows them (shell/LazyDock.h), so a
    // start builds what the restored or opening desk shows and no more. Off for windows built
    // without the entry, which keep building every body at once.
    void setDeferUnshownPanels(bool defer) { m_deferUnshownPanels = defer; }
    bool deferUnshownPanels() const { return m_deferUnshownPanels; }

    LiveChartFetcher* chartFetcher() const { return m_chartFetcher; }
    SymbolBus* symbolBus() const { return m_symbolBus; }
    LinkGroupManager* linkGroups() const { return m_linkGroups; }
    TimeframeBus* timeframeBus() const { return m_timeframeBus; }
    CrosshairBus* crosshairBus() const { return m_crosshairBus; }
    TickCoalescer* tickCoalescer() const { return m_coalescer; }
    MarketFeed* feed() const { return m_feed; }

    // Registries.
    PanelCatalog& panels() { return *m_panels; }
    // The rows of the window's own panels (those with an onAdd…Panel opener) belong in every
    // core, as the panels belong to every window; their groups sit above the core, so the entry (and the test and
    // benchmark mains) name once the function that registers them, and each core made after
    // that starts with them. Null leaves new cores without them.
    using WindowPanelRows = void (*)(PanelCatalog& catalog);
    static void setWindowPanelRows(WindowPanelRows install);
    // The content of the window's own docks, keyed as the window's panel keys ("chartV3").
    DockBuilders& dockBuilders() { return *m_dockBuilders; }
    FeedReceivers& receivers();
    ShellTables& tables() { return *m_tables; }

    // The live feed without a window: engine events, the "ws-stream" thread, the fan-out,
    // the symbol bus's depth and trade subscriptions, then the thread starts.
    void startHeadlessFeed();
    // The trades of the bus's symbol and of each link group's, held at the gateway while they are
    // shown and given back when the bus or the group moves on: a desk that looks at hundreds of
    // markets in a week keeps only the streams something still shows. Call once the feed has its
    // stream client.
    void holdBusSymbolTrades();

private:
    EngineHandle* m_engine;
    bool m_firstStart = false;
    bool m_deferUnshownPanels = false;
    EventDispatcher* m_dispatcher;
    LiveChartFetcher* m_chartFetcher = nullptr;
    SymbolBus* m_symbolBus = nullptr;
    LinkGroupManager* m_linkGroups = nullptr;
    TimeframeBus* m_timeframeBus = nullptr;
    CrosshairBus* m_crosshairBus = nullptr;
    TickCoalescer* m_coalescer = nullptr;
    MarketFeed* m_feed = nullptr;
    std::unique_ptr<PanelCatalog> m_panels;
    std::unique_ptr<DockBuilders> m_dockBuilders;
    std::unique_ptr<ShellTables> m_tables;
    std::unique_ptr<HeldTradeStreams> m_busTrades;
};

} // namespace quorvane
