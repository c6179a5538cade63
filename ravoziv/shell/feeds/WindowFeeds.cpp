// The window's bar feed, volatility fetcher and index baskets; see WindowFeeds.h.
#include "shell/feeds/WindowFeeds.h"

#include "data/FeedReceivers.h"
#include "data/HistoricalTickFetcher.h"
#include "data/MarketFeed.h"
#include "data/feeds/BarFeed.h"
#include "data/feeds/VixFetcher.h"
#include "market/FuturesSymbols.h"
#include "market/SteadyClock.h"
#include "selftest/FixedClock.h"
#include "services/AuthToken.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace quorvane {

namespace {

// The constructor names the object with this and of() finds it by the same string, so both must
// use the one constant.
const char kWindowFeedsName[] = "windowFeeds";

// Wall time, used for the bounds of a recorded-tick request, where the flow clock below would not
// do: a steady clock has no calendar origin.
int64_t windowFeedsNowMs() { return fixedOrWallNowMs(); }
// The baskets' flow decays on the steady clock; a pinned self-test time holds it still.
int64_t windowFeedsFlowClockMs() {
    // Zero stands for "no time pinned", so a pinned time of exactly 0 would fall through to the
    // running clock.
    const int64_t pinned = fixedNowMsRef();
    return pinned != 0 ? pinned : steadyClockMs();
}

} // namespace

// Only the starting set: ensureSymbol adds to the feed's own universe later. The order shows in
// the first batch of quotes, which asks for the symbols as listed here.
QStringList WindowFeeds::barFeedUniverse() {
    return {QStringLiteral("ES"),    QStringLiteral("NQ"),       QStringLiteral("YM"),       QStringLiteral("RTY"),
            QStringLiteral("CL"),    QStringLiteral("GC"),       QStringLiteral("SI"),       QStringLiteral("ZB"),
            QStringLiteral("6E"),    QStringLiteral("6J"),       QStringLiteral("AAPL"),     QStringLiteral("MSFT"),
            QStringLiteral("GOOGL"), QStringLiteral("META"),     QStringLiteral("AMZN"),     QStringLiteral("NVDA"),
            QStringLiteral("AMD"),   QStringLiteral("TSLA"),     QStringLiteral("SPY"),      QStringLiteral("QQQ"),
            QStringLiteral("TLT"),   QStringLiteral("IWM"),      QStringLiteral("DIA"),      QStringLiteral("USO"),
            QStringLiteral("NG"),    QStringLiteral("BTC-PERP"), QStringLiteral("ETH-PERP"), QStringLiteral("SOL-PERP"),
            QStringLiteral("DXY"),   QStringLiteral("10Y"),      QStringLiteral("GLD"),      QStringLiteral("WTI"),
            QStringLiteral("BTC"),   QStringLiteral("HG"),       QStringLiteral("ZN"),       QStringLiteral("NFLX"),
            QStringLiteral("ZC")};
}

// Both the Eurex basket and its stream subscriptions are built from this list, so a leg added here
// is blended and subscribed together.
QList<Mag7Aggregator::Sym> WindowFeeds::eurexLegs() {
    return {{QStringLiteral("FDAX"), QLatin1Char('D'), 1.0},
            {QStringLiteral("FESX"), QLatin1Char('X'), 1.0},
            {QStringLiteral("FSMI"), QLatin1Char('S'), 1.0},
            {QStringLiteral("FTDX"), QLatin1Char('T'), 1.0},
            {QStringLiteral("FGBL"), QLatin1Char('B'), 1.0}};
}

WindowFeeds::WindowFeeds(ShellHost& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kWindowFeedsName));
}

WindowFeeds::~WindowFeeds() = default;

// Searches the window's direct children by type and name, so the window needs no member for its
// feeds. A null window gives null.
WindowFeeds* WindowFeeds::of(const QObject* window) {
    return window ? window->findChild<WindowFeeds*>(QLatin1String(kWindowFeedsName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

WindowFeeds& WindowFeeds::ensure(ShellHost& window) {
    if (WindowFeeds* f = of(&window))
        return *f;
    // The constructor makes the window its parent, and the window deletes it; the reference must
    // not outlive the window.
    return *new WindowFeeds(window);
}

void WindowFeeds::createBarFeed() {
    // A repeated step keeps the running feed; a second one would fetch the same universe again.
    if (m_barFeed)
        return;
    // Parented to the window, not to this object, although m_barFeed keeps a plain pointer to it.
    m_barFeed = new BarFeed(m_window.core()->engine(), &m_window);
    m_barFeed->setUniverse(barFeedUniverse());
    // The window's deferred start-up kicks start the feed once the event loop runs; until
    // they exist a zero-delay single shot stands in for them.
    QTimer::singleShot(0, m_barFeed, [feed = m_barFeed] { feed->start(); });
}

void WindowFeeds::createVixFetcher() {
    // Without an engine m_vixFetcher stays null and a later call may still make it.
    if (m_vixFetcher || !m_window.core()->engine())
        return;
    m_vixFetcher = new VixFetcher(m_window.core()->engine(), &m_window);
    m_vixFetcher->start();
}

void WindowFeeds::createBaskets() {
    // The stock basket stands for the whole set: both baskets, the fetchers and the connections
    // are made together or not at all.
    if (m_stockBasket)
        return;
    m_stockBasket = std::make_unique<Mag7Aggregator>();
    m_stockBasket->setClock(&windowFeedsFlowClockMs);
    m_eurexBasket = std::make_unique<Mag7Aggregator>(eurexLegs());
    m_eurexBasket->setClock(&windowFeedsFlowClockMs);
    m_eurexBasket->setFootprintDriver(QStringLiteral("FDAX"));
    // Contracts per candle: FDAX trades of 600 and 500 make 1100, which passes 1000 and closes one
    // candle.
    m_eurexBasket->setCandleVolume(kEurexCandleVolume);
    // The trades arrive through the fan-out's IndexBaskets position; the 300 ms push to the
    // ladders is the ladders' own.
    for (int i = 0; i < 7; ++i) {
        // One fetcher for each stock leg, paired by index in backfillMag7Footprint(), so the seven
        // windows can be asked for side by side.
        auto* fetcher = new HistoricalTickFetcher(this);
        connect(fetcher, &HistoricalTickFetcher::windowReady, this,
                [this](const QString& symbol, qint64, qint64, const QList<HistoricalTick>& ticks, bool, bool) {
                    onLegTicks(symbol, ticks);
                });
        connect(fetcher, &HistoricalTickFetcher::windowFailed, this, &WindowFeeds::onLegFailed);
        m_legFetchers.append(fetcher);
    }
    m_eurexFetcher = new HistoricalTickFetcher(this);
    connect(m_eurexFetcher, &HistoricalTickFetcher::windowReady, this,
            [this](const QString& symbol, qint64, qint64, const QList<HistoricalTick>& ticks, bool, bool) {
                onEurexTicks(symbol, ticks);
            });
    // Any Eurex symbol chosen on the bus, FESX as much as FDAX, asks for the FDAX ticks again,
    // since FDAX alone drives that footprint.
    if (SymbolBus* bus = m_window.symbolBus())
        connect(bus, &SymbolBus::symbolChanged, this, [this](const QString& symbol) {
            if (isEurexSymbol(symbol))
                backfillEurexFootprint();
        });
    // Without a stream client no leg is subscribed here, but the baskets exist and still take
    // whatever trades feedBaskets() is given.
    if (MarketFeed* feed = m_window.core()->feed(); feed && feed->streamClient()) {
        for (const Mag7Aggregator::Sym& leg : Mag7Aggregator::defaultLegs())
            feed->invokeOnStream("subscribeSymbol", leg.symbol);
        for (const Mag7Aggregator::Sym& leg : eurexLegs())
            feed->invokeOnStream("subscribeSymbol", leg.symbol);
    }
}

void WindowFeeds::feedBaskets(const TradeTickList& trades) {
    for (const TradeTick& t : trades) {
        // A basket passes over a print of none of its legs after one lookup of its own.
        for (Mag7Aggregator* basket : {m_stockBasket.get(), m_eurexBasket.get()}) {
            if (basket)
                basket->onTrade(t.symbol, t.price, t.size, t.buy);
        }
    }
}

void WindowFeeds::backfillEurexFootprint() {
    if (!m_eurexFetcher || currentAuthToken().isEmpty())
        return;
    // Read once so both ends of the window share it: the span is exactly kFootprintBackfillMs.
    const qint64 now = windowFeedsNowMs();
    m_eurexFetcher->fetchWindow(QStringLiteral("FDAX"), now - kFootprintBackfillMs, now);
}

void WindowFeeds::onEurexTicks(const QString& symbol, const QList<HistoricalTick>& ticks) {
    // An empty answer returns before the clear, so a quiet window leaves the footprint already
    // there in place.
    if (!m_eurexBasket || symbol != QLatin1String("FDAX") || ticks.isEmpty())
        return;
    m_eurexBasket->clearFootprint();
    for (const HistoricalTick& t : ticks)
        m_eurexBasket->addFootprintTick(t.price, t.size, t.buy);
}

void WindowFeeds::backfillMag7Footprint() {
    if (!m_stockBasket || currentAuthToken().isEmpty())
        return;
    const QList<Mag7Leg> legs = m_stockBasket->legs();
    // Legs and fetchers are matched by index, so a basket with more legs than fetchers skips the
    // round instead of reading past the list.
    if (legs.isEmpty() || legs.size() > m_legFetchers.size())
        return;
    // A new round starts over even while an earlier one is still answering.
    m_legTicks.clear();
    // Set before the first fetch, so every answer finds the full count to take down.
    m_pendingLegs = int(legs.size());
    const qint64 now = windowFeedsNowMs();
    for (qsizetype i = 0; i < legs.size(); ++i)
        m_legFetchers[i]->fetchWindow(legs[i].symbol, now - kFootprintBackfillMs, now);
}

void WindowFeeds::onLegTicks(const QString& symbol, const QList<HistoricalTick>& ticks) {
    // An empty answer is stored too; finishMag7Backfill() leaves it out of its count.
    m_legTicks.insert(symbol, ticks);
    onLegFailed();
}

// Counts down for answers as well as failures, since onLegTicks() ends here. With seven legs, one
// failure and six answers bring 7 to 0 and finish the round.
void WindowFeeds::onLegFailed() {
    if (--m_pendingLegs <= 0)
        finishMag7Backfill();
}

void WindowFeeds::finishMag7Backfill() {
    m_pendingLegs = 0;
    int delivered = 0;
    for (const HistoricalTickList& ticks : std::as_const(m_legTicks))
        delivered += ticks.isEmpty() ? 0 : 1;
    // Cleared only once enough legs delivered: six of seven replace the footprint, while three
    // leave the old one standing.
    if (m_stockBasket && delivered >= kMinBlendedLegs) {
        m_stockBasket->clearFootprint();
        m_stockBasket->backfillBlendedFootprint(m_legTicks);
    }
    m_legTicks.clear();
}

void WindowFeeds::resetBasketSessions() {
    if (m_stockBasket)
        m_stockBasket->resetSession();
    if (m_eurexBasket)
        m_eurexBasket->resetSession();
}

// Steps that create something go through ensure(); the later receivers use of() and pass over a
// window that has no feeds.
void registerWindowFeeds(AppCore& core) {
    ShellTables& t = core.tables();
    using W = ShellHost;
    t.skeleton.fill(SkeletonStep::BarFeed, [](W& w) { WindowFeeds::ensure(w).createBarFeed(); });
    // Relies on the BarFeed step having run for this window: before it barFeed() is null and the
    // bus is never connected.
    t.skeleton.fill(SkeletonStep::BarFeedFollowsBus, [](W& w) {
        BarFeed* feed = WindowFeeds::ensure(w).barFeed();
        if (feed && w.symbolBus())
            QObject::connect(w.symbolBus(), &SymbolBus::symbolChanged, feed, &BarFeed::ensureSymbol);
    });
    // The group number is ignored: a symbol published to any group joins the feed's universe.
    t.groupSymbol.fill(GroupSymbolReceiver::BarFeed, [](W& w, int, const QString& symbol) {
        if (WindowFeeds* f = WindowFeeds::of(&w); f && f->barFeed())
            f->barFeed()->ensureSymbol(symbol);
    });
    t.marquee.fill(MarqueeStep::VolatilityFetcher, [](W& w, QToolBar*) { WindowFeeds::ensure(w).createVixFetcher(); });
    // Every window of this core that made its baskets; a closed window leaves the list.
    auto windows = std::make_shared<QList<QPointer<WindowFeeds>>>();
    t.wire.fill(WireStep::IndexBaskets, [windows](W& w) {
        WindowFeeds& feeds = WindowFeeds::ensure(w);
        feeds.createBaskets();
        // A window listed twice would have each trade counted twice in its baskets, a 10-lot as
        // 20.
        if (!windows->contains(&feeds))
            windows->append(&feeds);
    });
    // Trades arrive once per core, not per window, so this receiver shares the list with the
    // wiring step and hands each batch to every window on it.
    core.receivers().trades.fill(TradeReceiver::IndexBaskets, [windows](const TradeTickList& trades) {
        // A destroyed WindowFeeds turns its QPointer null; these go first because the loop below
        // dereferences without a check.
        windows->removeAll(nullptr);
        for (const QPointer<WindowFeeds>& feeds : std::as_const(*windows))
            feeds->feedBaskets(trades);
    });
    t.authRefetch.fill(AuthRefetchStep::EurexFootprint, [](W& w) {
        if (WindowFeeds* f = WindowFeeds::of(&w))
            f->backfillEurexFootprint();
    });
    // Separate from the Eurex step: each basket has its own fetchers, and neither waits for the
    // other.
    t.authRefetch.fill(AuthRefetchStep::Mag7Footprint, [](W& w) {
        if (WindowFeeds* f = WindowFeeds::of(&w))
            f->backfillMag7Footprint();
    });
    // The new date is not needed; the roll alone empties candles and volumes, while the baskets
    // and their subscriptions stay.
    t.tradeDayRoll.fill(TradeDayRollReceiver::BasketSessions, [](W& w, const QDate&) {
        if (WindowFeeds* f = WindowFeeds::of(&w))
            f->resetBasketSessions();
    });
}

} // namespace quorvane
