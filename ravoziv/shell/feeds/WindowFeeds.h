// The main window's own feeds: the daily bar feed over the start-up universe (following the
// symbol bus and the link groups), the volatility-index fetcher of the index marquee, and the
// two index baskets fed from the trade bus and reset at the trade-day roll. They live in one
// child object of the window and are wired through the window's step tables.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

#include "data/TradeTick.h"
#include "data/feeds/Mag7Aggregator.h"

namespace quorvane {

class AppCore;
class BarFeed;
class MainShellWindow;
class VixFetcher;

class WindowFeeds : public QObject {
    Q_OBJECT
public:
    explicit WindowFeeds(MainShellWindow& window);
    ~WindowFeeds() override;

    // The 37 symbols the bar feed keeps supplied from start-up, in order.
    static QStringList barFeedUniverse();
    // The Eurex basket's legs: FDAX, FESX, FSMI, FTDX, FGBL, weight 1 each.
    static QList<Mag7Aggregator::Sym> eurexLegs();
    static constexpr double kEurexCandleVolume = 1000.0;

    // The window's feeds, or null before any step made them.
    static WindowFeeds* of(const QObject* window);
    static WindowFeeds& ensure(MainShellWindow& window);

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

private:
    MainShellWindow& m_window;
    BarFeed* m_barFeed = nullptr;
    VixFetcher* m_vixFetcher = nullptr;
    std::unique_ptr<Mag7Aggregator> m_stockBasket;
    std::unique_ptr<Mag7Aggregator> m_eurexBasket;
};

// Fills the window's bar-feed, marquee, basket and trade-day-roll positions.
void registerWindowFeeds(AppCore& core);

} // namespace quorvane
