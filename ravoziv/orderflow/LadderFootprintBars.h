// The ladder's footprint bars: one-minute candles of buy and sell volume by price, folded from
// the ladder's own prints and filled back over the last three quarters of an hour from
// historical ticks when a symbol is set, so the footprint panel is full at once; longer bars are
// merged from them on wall-clock boundaries.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class HistoricalTickFetcher;
struct HistoricalTick;

class LadderFootprintBars : public QObject {
    Q_OBJECT
public:
    using FpCandle = DomLadderTypes::FpCandle;

    // tick is the ladder's current tick (0 while it has none); parent is the ladder, under
    // which the backfill's requests are found like those of its other fetchers.
    LadderFootprintBars(std::function<double()> tick, QObject* parent);

    // A live print at atMs.
    void addPrint(double price, double size, bool buy, int64_t atMs);
    void clear() {
        m_candles.clear();
        ++m_version;
    }
    // Counts the changes to the candles, so a frame leaves the panel drawn from them in place.
    uint64_t version() const { return m_version; }
    const std::deque<FpCandle>& candles() const { return m_candles; }
    // The candles merged into bars of `minutes` (1 or less: the candles themselves).
    std::deque<FpCandle> bars(int minutes) const;

    // Asks for the last quarter of an hour of `symbol` and, while answers are not cut short,
    // two quarters before it.
    void backfill(const QString& symbol, int64_t nowMs);
    // The symbol the last backfill asked for.
    const QString& backfillSymbol() const { return m_backfillSymbol; }
    // Stops a backfill in flight.
    void abort();

signals:
    // A window of history for `symbol` arrived (before it is folded into the candles).
    void historyArrived(const QString& symbol, const QList<HistoricalTick>& ticks);
    // The candles changed from history.
    void changed();

private:
    void onWindow(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks, bool truncated);
    double tickOrDefault() const;

    std::function<double()> m_tick;
    std::deque<FpCandle> m_candles;
    uint64_t m_version = 0;
    HistoricalTickFetcher* m_fetcher = nullptr;
    QString m_backfillSymbol;
    int32_t m_chunksLeft = 0;
};

} // namespace quorvane
