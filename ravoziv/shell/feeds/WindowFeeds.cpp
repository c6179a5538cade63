// The window's bar feed, volatility fetcher and index baskets; see WindowFeeds.h.
#include "shell/feeds/WindowFeeds.h"

#include "data/MarketFeed.h"
#include "data/TradeBus.h"
#include "data/feeds/BarFeed.h"
#include "data/feeds/VixFetcher.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/LinkGroupManager.h"
#include "shell/MainShellWindow.h"
#include "shell/ShellTables.h"
#include "shell/SymbolBus.h"

#include <QTimer>

namespace quorvane {

namespace {

const char kWindowFeedsName[] = "windowFeeds";

int64_t windowFeedsNowMs() { return fixedOrWallNowMs(); }

} // namespace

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

QList<Mag7Aggregator::Sym> WindowFeeds::eurexLegs() {
    return {{QStringLiteral("FDAX"), QLatin1Char('D'), 1.0},
            {QStringLiteral("FESX"), QLatin1Char('X'), 1.0},
            {QStringLiteral("FSMI"), QLatin1Char('S'), 1.0},
            {QStringLiteral("FTDX"), QLatin1Char('T'), 1.0},
            {QStringLiteral("FGBL"), QLatin1Char('B'), 1.0}};
}

WindowFeeds::WindowFeeds(MainShellWindow& window) : QObject(&window), m_window(window) {
    setObjectName(QLatin1String(kWindowFeedsName));
}

WindowFeeds::~WindowFeeds() = default;

WindowFeeds* WindowFeeds::of(const QObject* window) {
    return window ? window->findChild<WindowFeeds*>(QLatin1String(kWindowFeedsName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

WindowFeeds& WindowFeeds::ensure(MainShellWindow& window) {
    if (WindowFeeds* f = of(&window))
        return *f;
    return *new WindowFeeds(window);
}

void WindowFeeds::createBarFeed() {
    if (m_barFeed)
        return;
    m_barFeed = new BarFeed(m_window.core()->engine(), &m_window);
    m_barFeed->setUniverse(barFeedUniverse());
    // The window's deferred start-up kicks start the feed once the event loop runs; until
    // they exist a zero-delay single shot stands in for them.
    QTimer::singleShot(0, m_barFeed, [feed = m_barFeed] { feed->start(); });
}

void WindowFeeds::createVixFetcher() {
    if (m_vixFetcher || !m_window.core()->engine())
        return;
    m_vixFetcher = new VixFetcher(m_window.core()->engine(), &m_window);
    m_vixFetcher->start();
}

void WindowFeeds::createBaskets() {
    if (m_stockBasket)
        return;
    m_stockBasket = std::make_unique<Mag7Aggregator>();
    m_stockBasket->setClock(&windowFeedsNowMs);
    m_eurexBasket = std::make_unique<Mag7Aggregator>(eurexLegs());
    m_eurexBasket->setClock(&windowFeedsNowMs);
    m_eurexBasket->setFootprintDriver(QStringLiteral("FDAX"));
    m_eurexBasket->setCandleVolume(kEurexCandleVolume);
    // The history backfill of both footprints and the 300 ms push to the ladders come with
    // the recorded-tick fetcher and the ladder.
    if (TradeBus* bus = m_window.tradeBus())
        connect(bus, &TradeBus::tradesReceived, this, &WindowFeeds::feedBaskets, Qt::QueuedConnection);
    if (MarketFeed* feed = m_window.core()->feed(); feed && feed->streamClient()) {
        for (const Mag7Aggregator::Sym& leg : Mag7Aggregator::defaultLegs())
            feed->invokeOnStream("subscribeSymbol", leg.symbol);
        for (const Mag7Aggregator::Sym& leg : eurexLegs())
            feed->invokeOnStream("subscribeSymbol", leg.symbol);
    }
}

void WindowFeeds::feedBaskets(const TradeTickList& trades) {
    for (const TradeTick& t : trades) {
        for (Mag7Aggregator* basket : {m_stockBasket.get(), m_eurexBasket.get()}) {
            if (basket && basket->hasLeg(t.symbol))
                basket->onTrade(t.symbol, t.price, t.size, t.buy);
        }
    }
}

void WindowFeeds::resetBasketSessions() {
    if (m_stockBasket)
        m_stockBasket->resetSession();
    if (m_eurexBasket)
        m_eurexBasket->resetSession();
}

void registerWindowFeeds(AppCore& core) {
    ShellTables& t = core.tables();
    using W = MainShellWindow;
    t.skeleton.fill(SkeletonStep::BarFeed, [](W& w) { WindowFeeds::ensure(w).createBarFeed(); });
    t.skeleton.fill(SkeletonStep::BarFeedFollowsBus, [](W& w) {
        BarFeed* feed = WindowFeeds::ensure(w).barFeed();
        if (feed && w.symbolBus())
            QObject::connect(w.symbolBus(), &SymbolBus::symbolChanged, feed, &BarFeed::ensureSymbol);
    });
    t.groupSymbol.fill(GroupSymbolReceiver::BarFeed, [](W& w, int, const QString& symbol) {
        if (WindowFeeds* f = WindowFeeds::of(&w); f && f->barFeed())
            f->barFeed()->ensureSymbol(symbol);
    });
    t.marquee.fill(MarqueeStep::VolatilityFetcher, [](W& w, QToolBar*) { WindowFeeds::ensure(w).createVixFetcher(); });
    t.wire.fill(WireStep::IndexBaskets, [](W& w) { WindowFeeds::ensure(w).createBaskets(); });
    t.tradeDayRoll.fill(TradeDayRollReceiver::BasketSessions, [](W& w, const QDate&) {
        if (WindowFeeds* f = WindowFeeds::of(&w))
            f->resetBasketSessions();
    });
}

} // namespace quorvane
