// The prints a ladder keeps for its columns and bands, each bounded by a cap or a window: the
// buy and sell volume of each second, the recent prints' sizes, the time-and-sales trades, the
// fading net volume by price, and the count and running mean size of the prints.
#pragma once

#include <QHash>

#include <cstdint>
#include <deque>

#include "orderflow/DomLadderTypes.h"

namespace quorvane {

class LadderPrints {
public:
    using DeltaCol = DomLadderTypes::DeltaCol;
    using TradeTick = DomLadderTypes::TradeTick;
    using FadeCell = DomLadderTypes::FadeCell;
    using TsTrade = DomLadderTypes::TsTrade;

    // Whether a print is taken: a broker's own tape outranks the gateway's relay of the same
    // prints for five seconds after its last print; nowMs is on the steady clock.
    bool admit(bool fromBroker, int64_t nowMs);
    // A print of `size` in the arrival second `secondMs`.
    void addToSecond(int64_t secondMs, double size, bool buy);
    // The running mean size, and the count when the print is large enough to count; true then.
    bool count(double size);
    // The net volume at `key` printed at t, fading after 30 s (or, paced by the tape, after the
    // symbol's number of prints); every 256th counted print drops the faded cells.
    void fade(qint64 key, double size, bool buy, int64_t t, int64_t nowMs);
    void addTimeAndSales(double price, double size, bool buy, int64_t t);

    void clear();
    // ES and NQ prints fade after 100 prints, others after 200.
    void setFadePrints(int64_t prints) { m_fadePrints = prints; }
    void setPacedFade(bool on) { m_pacedFade = on; }

    const std::deque<DeltaCol>& deltaColumns() const { return m_deltaColumns; }
    const std::deque<TradeTick>& recent() const { return m_recent; }
    const std::deque<TsTrade>& timeAndSales() const { return m_timeAndSales; }
    // Moves on with every change of the time and sales (never 0), so a reader that keeps what it
    // made of them knows when to read them again.
    uint64_t timeAndSalesVersion() const { return m_timeAndSalesVersion; }
    // The same for the recent prints.
    uint64_t recentVersion() const { return m_recentVersion; }
    const QHash<qint64, FadeCell>& fadeCells() const { return m_fadeCells; }
    double avgPrintSize() const { return m_avgPrintSize; }
    int64_t printSeq() const { return m_printSeq; }
    int64_t fadePrints() const { return m_fadePrints; }
    bool pacedFade() const { return m_pacedFade; }

private:
    std::deque<DeltaCol> m_deltaColumns;
    std::deque<TradeTick> m_recent;
    uint64_t m_recentVersion = 1;
    std::deque<TsTrade> m_timeAndSales;
    uint64_t m_timeAndSalesVersion = 1;
    QHash<qint64, FadeCell> m_fadeCells;
    double m_avgPrintSize = 0.0;
    double m_minPrintSize = 0.0;
    int64_t m_printSeq = 0;
    int64_t m_fadePrints = 200;
    bool m_pacedFade = false;
    int64_t m_brokerHoldUntilMs = 0;
};

} // namespace quorvane
