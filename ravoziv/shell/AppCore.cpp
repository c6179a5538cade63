// The services are made in the order the window's skeleton lists them, so anything that
// watches construction sees the same sequence with or without a window.
#include "shell/AppCore.h"

#include "core/FirstStart.h"
#include "data/HeldTradeStreams.h"
#include "data/LiveChartFetcher.h"
#include "data/MarketFeed.h"
#include "data/TickCoalescer.h"
#include "shell/CrosshairBus.h"
#include "shell/DockBuilders.h"
#include "shell/LinkGroupManager.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"
#include "shell/TimeframeBus.h"

#include <QSet>

#include <atomic>

namespace quorvane {

namespace {
std::atomic<AppCore::WindowPanelRows> g_windowPanelRows{nullptr};
} // namespace

void AppCore::setWindowPanelRows(WindowPanelRows install) { g_windowPanelRows.store(install); }

AppCore::AppCore(EngineHandle* engine, EventDispatcher* dispatcher, QObject* parent)
    : QObject(parent), m_engine(engine), m_firstStart(firststart::takeForNewStart()), m_dispatcher(dispatcher),
      m_panels(std::make_unique<PanelCatalog>()),
      m_dockBuilders(std::make_unique<DockBuilders>()), m_tables(std::make_unique<ShellTables>()) {
    if (WindowPanelRows install = g_windowPanelRows.load())
        install(*m_panels);
    m_chartFetcher = new LiveChartFetcher(this);
    m_symbolBus = new SymbolBus(this);
    m_linkGroups = new LinkGroupManager(m_symbolBus, this);
    m_timeframeBus = new TimeframeBus(this);
    m_crosshairBus = new CrosshairBus(this);
    m_coalescer = new TickCoalescer(65536, 60, this);
    m_feed = new MarketFeed(m_coalescer, this);
    // The symbol every following panel shows, and each link group's.
    m_feed->symbolsInUse().add(this, [bus = m_symbolBus, groups = m_linkGroups](QSet<QString>& out) {
        out.insert(bus->symbol());
        for (const QString& symbol : std::as_const(groups->groupSymbols))
            out.insert(symbol);
    });
}

AppCore::~AppCore() {
    // The stream thread stops while the coalescer it produces into still exists.
    delete m_feed;
    m_feed = nullptr;
}

FeedReceivers& AppCore::receivers() { return m_feed->receivers(); }

void AppCore::startHeadlessFeed() {
    MarketFeed* feed = m_feed;
    feed->connectEngineEvents(m_dispatcher);
    feed->createStream();
    feed->moveStreamToThread();
    feed->connectStreamLife();
    feed->connectFanOut();
    connect(m_symbolBus, &SymbolBus::symbolChanged, this,
            [feed](const QString& symbol) { feed->invokeOnStream("setDepthSymbol", symbol); });
    if (!m_symbolBus->symbol().isEmpty())
        feed->invokeOnStream("setDepthSymbol", m_symbolBus->symbol());
    holdBusSymbolTrades();
    feed->startStream();
}

void AppCore::holdBusSymbolTrades() {
    // The bus's symbol and each link group's: a panel linked to another group shows its group's
    // market, which must keep its prints when the bus walks on.
    const auto shown = [this] {
        QSet<QString> wanted{m_symbolBus->symbol()};
        for (const QString& symbol : std::as_const(m_linkGroups->groupSymbols))
            wanted.insert(symbol);
        return wanted;
    };
    if (!m_busTrades) {
        m_busTrades = std::make_unique<HeldTradeStreams>(m_feed);
        connect(m_symbolBus, &SymbolBus::symbolChanged, this, [this, shown] { m_busTrades->hold(shown()); });
        // Group 1 is the bus, answered above after the bus's own handlers (the depth book first).
        connect(m_linkGroups, &LinkGroupManager::groupSymbolChanged, this, [this, shown](int group) {
            if (group != 1)
                m_busTrades->hold(shown());
        });
    }
    m_busTrades->hold(shown());
}

} // namespace quorvane
