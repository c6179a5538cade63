// Blends the live prints of a small basket of instruments into the two readings the depth
// ladder shows beside an index future: a decaying buy/sell pressure per leg, and a volume
// footprint of fixed-volume candles split into price bins. GUI thread only; no lock.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>

#include "data/feeds/BasketTypes.h"

namespace quorvane {

class Mag7Aggregator {
public:
    struct Sym {
        QString symbol;
        QChar letter;
        double weight = 0.0;
    };

    static constexpr double kCandleVolume = 50000.0;
    static constexpr int kMaxClosedCandles = 14;
    static constexpr double kFlowDecayMs = 30000.0;

    // The seven megacap stocks.
    Mag7Aggregator();
    explicit Mag7Aggregator(const QList<Sym>& legs);

    static QList<Sym> defaultLegs();

    void onTrade(const QString& symbol, double price, double size, bool buy);
    QList<Mag7Leg> legs() const;
    // Closed candles oldest first, then the forming candle when it has a bin.
    QList<Mag7Candle> candles() const;
    void addFootprintTick(double price, double size, bool buy);
    void backfillBlendedFootprint(const QHash<QString, HistoricalTickList>& ticksByLeg);
    void setFootprintDriver(const QString& symbol);
    // The volume that closes a footprint candle (kCandleVolume unless set).
    void setCandleVolume(double volume) { m_candleVolume = volume > 0.0 ? volume : kCandleVolume; }
    double candleVolume() const { return m_candleVolume; }
    void clearFootprint();
    void resetSession();

    bool hasLeg(const QString& symbol) const { return m_legSet.contains(symbol); }
    double binSize() const { return m_binSize; }
    bool hasLiveData() const { return !m_lastPrice.isEmpty(); }
    const QHash<QString, double>& lastPrices() const { return m_lastPrice; }
    double signedVolume(const QString& symbol) const { return m_signedVolume.value(symbol); }
    double totalVolume(const QString& symbol) const { return m_totalVolume.value(symbol); }
    double runningVolume() const { return m_runningVolume; }
    QString footprintDriver() const { return m_footprintDriver; }
    // Prints whose price gave no representable bin; they are dropped.
    int64_t droppedBinPrints() const { return m_droppedBinPrints; }

    // Milliseconds since the epoch; the wall clock unless set. The window's owner hands in the
    // clock that honours the pinned self-test time.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

private:
    struct Flow {
        double buy = 0.0;
        double sell = 0.0;
        int64_t atMs = 0;
    };
    int64_t nowMs() const;
    bool blendedPrice(double* out) const;

    QList<Sym> m_legDefs;
    QSet<QString> m_legSet;
    QHash<QString, double> m_lastPrice;
    QHash<QString, double> m_signedVolume;
    QHash<QString, double> m_totalVolume;
    QHash<QString, Flow> m_flow;
    QList<Mag7Candle> m_closedCandles;
    Mag7Candle m_formingCandle;
    QString m_footprintDriver;
    double m_runningVolume = 0.0;
    double m_candleVolume = kCandleVolume;
    double m_binSize = 0.0;
    int64_t m_droppedBinPrints = 0;
    std::function<int64_t()> m_clock;
};

} // namespace quorvane
