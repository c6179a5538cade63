// Blends the live prints of a small basket of instruments into the two readings the depth
// ladder shows beside an index future: a decaying buy/sell pressure per leg, and a volume
// footprint of fixed-volume candles split into price bins. GUI thread only; no lock.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/feeds/BasketTypes.h"
#include "market/SteadyClock.h"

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

    bool hasLeg(const QString& symbol) const { return m_legSlot.contains(symbol); }
    double binSize() const { return m_binSize; }
    bool hasLiveData() const { return m_anyPriced; }
    // The last price of each leg that printed.
    QHash<QString, double> lastPrices() const;
    double signedVolume(const QString& symbol) const;
    double totalVolume(const QString& symbol) const;
    double runningVolume() const { return m_runningVolume; }
    QString footprintDriver() const { return m_footprintDriver; }
    // Prints whose price gave no representable bin; they are dropped.
    int64_t droppedBinPrints() const { return m_droppedBinPrints; }

    // The clock a leg's flow decays on: the steady one unless set (the window's owner hands in one
    // that honours the pinned self-test time). On the wall clock, a machine clock set back an hour
    // left a leg's old flow undecayed at the next print, and set forward erased the last second's.
    void setClock(std::function<int64_t()> clock) { m_clock.set(std::move(clock)); }

private:
    struct Flow {
        double buy = 0.0;
        double sell = 0.0;
        int64_t atMs = 0;
    };
    // What the prints of one leg symbol left.
    struct LegState {
        double lastPrice = 0.0; // 0 until it prints
        double signedVolume = 0.0;
        double totalVolume = 0.0;
        Flow flow;
    };
    int64_t nowMs() const;
    bool blendedPrice(double* out) const;
    const LegState* stateOf(const QString& symbol) const;

    QList<Sym> m_legDefs;
    // Every print of a leg is found by one lookup of its symbol; the blend then walks the
    // definitions by slot, where it looked each leg's price up again.
    QHash<QString, int> m_legSlot;
    std::vector<int> m_defSlot; // per definition: its symbol's slot
    std::vector<LegState> m_legStates;
    bool m_anyPriced = false;
    QList<Mag7Candle> m_closedCandles;
    Mag7Candle m_formingCandle;
    QString m_footprintDriver;
    double m_runningVolume = 0.0;
    double m_candleVolume = kCandleVolume;
    double m_binSize = 0.0;
    int64_t m_droppedBinPrints = 0;
    SteadyClockSeam m_clock;
};

} // namespace quorvane
