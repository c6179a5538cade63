// The main window's own feeds: the daily bar feed over the start-up universe (following the
// symbol bus and the link groups), the volatility-index fetcher of the index marquee, and the
// two index baskets fed by the trade fan-out, their footprints seeded from recorded ticks and
// reset at the trade-day roll. They live in one child object of the window and are wired
// through the window's step tables.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

#include "data/TradeTick.h"
#include "data/feeds/Mag7Aggregator.h"

namespace quorvane {

class AppCore;
class BarFeed;
class HistoricalTickFetcher;
class ShellHost;
class VixFetcher;

class WindowFeeds : public QObject {
    Q_OBJECT
public:
    explicit WindowFeeds(ShellHost& window);
    ~WindowFeeds() override;

    // The 37 symbols the bar feed keeps supplied from start-up, in order.
    static QStringList barFeedUniverse();
    // The Eurex basket's legs: FDAX, FESX, FSMI, FTDX, FGBL, weight 1 each.
    static QList<Mag7Aggregator::Sym> eurexLegs();
    static constexpr double kEurexCandleVolume = 1000.0;

    // The window's feeds, or null before any step made them.
    static WindowFeeds* of(const QObject* window);
    static WindowFeeds& ensure(ShellHost& window);

    BarFeed* barFeed() const { return m_barFeed; }
    VixFetcher* vixFetcher() const { return m_vixFetcher; }
    Mag7Aggregator* stockBasket() const { return m_stockBasket.get(); }
    Mag7Aggregator* eurexBasket() const { return m_eurexBasket.get(); }

    void createBarFeed();
    void createVixFetcher();
    void createBaskets();
    // Each trade, in batch order, to the stock basket and then the Eurex basket, when the
    // basket has a leg of exactly that symbol.
    void feedBaskets(const TradeTickList& trades);
    void resetBasketSessions();

    // The last 14 min 58 s of recorded FDAX ticks become the Eurex basket's footprint; the
    // seven stock legs' recorded ticks are blended into the stock basket's once every leg has
    // answered or failed, when at least four of them carried ticks. Neither asks without a
    // sign-in (the service answers nothing to an anonymous request).
    void backfillEurexFootprint();
    void backfillMag7Footprint();
    static constexpr qint64 kFootprintBackfillMs = 898000;
    static constexpr int kMinBlendedLegs = 4;
    HistoricalTickFetcher* eurexFetcher() const { return m_eurexFetcher; }
    const QList<HistoricalTickFetcher*>& legFetchers() const { return m_legFetchers; }

private:
    void onLegTicks(const QString& symbol, const QList<HistoricalTick>& ticks);
    void onLegFailed();
    void finishMag7Backfill();
    void onEurexTicks(const QString& symbol, const QList<HistoricalTick>& ticks);

    ShellHost& m_window;
    BarFeed* m_barFeed = nullptr;
    VixFetcher* m_vixFetcher = nullptr;
    std::unique_ptr<Mag7Aggregator> m_stockBasket;
    std::unique_ptr<Mag7Aggregator> m_eurexBasket;
    QList<HistoricalTickFetcher*> m_legFetchers;
    HistoricalTickFetcher* m_eurexFetcher = nullptr;
    QHash<QString, HistoricalTickList> m_legTicks;
    int m_pendingLegs = 0;
};

// Fills the window's bar-feed, marquee, basket and trade-day-roll positions.
void registerWindowFeeds(AppCore& core);

} // namespace quorvane
