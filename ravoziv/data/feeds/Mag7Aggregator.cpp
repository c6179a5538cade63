// Basket pressure and footprint; see Mag7Aggregator.h.
#include "data/feeds/Mag7Aggregator.h"


#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

namespace {

// Bin index of a price, or false when the quotient has no 64-bit integer form (a huge
// price against a tiny bin, or a non-finite value): converting it would be undefined.
bool basketBinIndex(double price, double binSize, int64_t* out) {
    // Rounding centres each bin on a multiple of its width: at a width of 0.05, a price of 100.03
    // gives 2000.6 and lands in bin 2001, centred on 100.05.
    const double q = std::round(price / binSize);
    // The nearest double to this literal is 2^63 itself, so the upper test refuses equality. The
    // lower one lets -2^63 through, because int64_t can hold it.
    constexpr double kLimit = 9223372036854775807.0; // 2^63, the first value out of range
    if (!std::isfinite(q) || q >= kLimit || q < -kLimit)
        return false;
    *out = static_cast<int64_t>(q);
    return true;
}

} // namespace

// The weights add up to 36.5, not 100; the blend divides by the weights it used, so only their
// ratios matter. The letters repeat (two A, two M), so a leg is told apart by its symbol.
QList<Mag7Aggregator::Sym> Mag7Aggregator::defaultLegs() {
    return {
        {QStringLiteral("AAPL"), QLatin1Char('A'), 7.6}, {QStringLiteral("MSFT"), QLatin1Char('M'), 8.0},
        {QStringLiteral("NVDA"), QLatin1Char('N'), 6.3}, {QStringLiteral("AMZN"), QLatin1Char('A'), 5.2},
        {QStringLiteral("META"), QLatin1Char('M'), 4.8}, {QStringLiteral("GOOGL"), QLatin1Char('G'), 2.4},
        {QStringLiteral("TSLA"), QLatin1Char('T'), 2.2},
    };
}

Mag7Aggregator::Mag7Aggregator() : Mag7Aggregator(defaultLegs()) {}

Mag7Aggregator::Mag7Aggregator(const QList<Sym>& legs) : m_legDefs(legs) {
    // A symbol listed twice is one leg's prints, weighed once per listing.
    for (const Sym& s : legs) {
        auto slot = m_legSlot.constFind(s.symbol);
        if (slot == m_legSlot.constEnd()) {
            slot = m_legSlot.insert(s.symbol, int(m_legStates.size()));
            m_legStates.emplace_back();
        }
        // Runs parallel to m_legDefs. Listing X, Y, X gives slots 0, 1, 0 over two states, so both
        // X entries read the same prints.
        m_defSlot.push_back(*slot);
    }
}

// Null for a symbol outside the basket. The pointer stays good because m_legStates grows only in
// the constructor.
const Mag7Aggregator::LegState* Mag7Aggregator::stateOf(const QString& symbol) const {
    const auto slot = m_legSlot.constFind(symbol);
    return slot == m_legSlot.constEnd() ? nullptr : &m_legStates[size_t(*slot)];
}

QHash<QString, double> Mag7Aggregator::lastPrices() const {
    QHash<QString, double> out;
    // A leg that has not printed is left out instead of being listed at 0.
    for (auto slot = m_legSlot.cbegin(); slot != m_legSlot.cend(); ++slot)
        if (const double p = m_legStates[size_t(slot.value())].lastPrice; p > 0.0)
            out.insert(slot.key(), p);
    return out;
}

double Mag7Aggregator::signedVolume(const QString& symbol) const {
    const LegState* leg = stateOf(symbol);
    return leg ? leg->signedVolume : 0.0;
}

double Mag7Aggregator::totalVolume(const QString& symbol) const {
    const LegState* leg = stateOf(symbol);
    return leg ? leg->totalVolume : 0.0;
}

int64_t Mag7Aggregator::nowMs() const { return m_clock(); }

// Weighted mean over the legs priced so far, so a silent leg does not drag it towards 0. Weights 8
// and 2 at prices 400 and 100 give 3400 / 10 = 340; with only the first priced it is 400. On
// false, *out is left untouched.
bool Mag7Aggregator::blendedPrice(double* out) const {
    double num = 0.0, den = 0.0;
    for (qsizetype i = 0; i < m_legDefs.size(); ++i) {
        const double p = m_legStates[size_t(m_defSlot[size_t(i)])].lastPrice;
        if (p > 0.0) {
            num += m_legDefs[i].weight * p;
            den += m_legDefs[i].weight;
        }
    }
    if (!(den > 0.0))
        return false;
    *out = num / den;
    return true;
}

// Updates the leg first and the footprint last, so pressure and volumes count every accepted print
// even when the footprint skips it. The negated comparisons also turn away NaN.
void Mag7Aggregator::onTrade(const QString& symbol, double price, double size, bool buy) {
    const auto slot = m_legSlot.constFind(symbol);
    if (slot == m_legSlot.constEnd() || !(price > 0.0) || !(size > 0.0))
        return;
    LegState& leg = m_legStates[size_t(*slot)];
    // Stored before blendedPrice runs below, so a print is part of the blend it is binned at.
    leg.lastPrice = price;
    m_anyPriced = true;
    leg.signedVolume += buy ? size : -size;
    leg.totalVolume += size;

    const int64_t now = nowMs();
    Flow& f = leg.flow;
    // An atMs of 0 marks a leg without flow. What was held shrinks by exp(-elapsed / 30000) before
    // the new size is added: 100 bought and then 30 seconds of silence leave about 36.8. A clock
    // that stands still or steps back decays nothing.
    if (f.atMs != 0 && f.atMs < now) {
        const double k = std::exp(-double(now - f.atMs) / kFlowDecayMs);
        f.buy *= k;
        f.sell *= k;
    }
    f.atMs = now;
    (buy ? f.buy : f.sell) += size;

    // With a driver set, only its prints reach the footprint, at their own price. Without one,
    // each leg's size goes in at the blended price.
    double fpPrice = price;
    if (!m_footprintDriver.isEmpty()) {
        if (symbol != m_footprintDriver)
            return;
    } else if (!blendedPrice(&fpPrice)) {
        return;
    }
    addFootprintTick(fpPrice, size, buy);
}

QList<Mag7Leg> Mag7Aggregator::legs() const {
    QList<Mag7Leg> out;
    out.reserve(m_legDefs.size());
    for (qsizetype i = 0; i < m_legDefs.size(); ++i) {
        const Sym& s = m_legDefs[i];
        Mag7Leg leg;
        leg.symbol = s.symbol;
        leg.letter = s.letter;
        leg.weight = s.weight;
        // A leg that has not printed since the session began holds no flow and reads flat.
        const Flow& f = m_legStates[size_t(m_defSlot[size_t(i)])].flow;
        // No decay is needed here: both sides shrink by the same factor, so the ratio holds
        // between prints. Flow of 300 bought and 100 sold reads 0.5.
        const double sum = f.buy + f.sell;
        if (sum > 1e-9)
            leg.pressure = std::clamp((f.buy - f.sell) / sum, -1.0, 1.0);
        out.append(leg);
    }
    return out;
}

QList<Mag7Candle> Mag7Aggregator::candles() const {
    QList<Mag7Candle> out = m_closedCandles;
    if (!m_formingCandle.isEmpty())
        out.append(m_formingCandle);
    return out;
}

void Mag7Aggregator::addFootprintTick(double price, double size, bool buy) {
    if (!(price > 0.0) || !(size > 0.0))
        return;
    // The first price fixes the width at 0.03 percent, at least 0.01: 500 gives 0.15, while 20
    // would give 0.006 and takes 0.01. It is then kept, since bin indices in different candles
    // compare only at one width.
    if (!(m_binSize > 0.0))
        m_binSize = std::max(price * 0.0003, 0.01);
    int64_t bin = 0;
    if (!basketBinIndex(price, m_binSize, &bin)) {
        ++m_droppedBinPrints;
        return;
    }
    auto& cell = m_formingCandle[bin];
    (buy ? cell.first : cell.second) += size;
    m_runningVolume += size;
    // A print is never split between candles: 49900 followed by 300 closes one at 50200, and the
    // next starts from 0 without the extra 200.
    if (m_runningVolume >= m_candleVolume) {
        m_closedCandles.append(m_formingCandle);
        while (m_closedCandles.size() > kMaxClosedCandles)
            m_closedCandles.removeFirst();
        m_formingCandle.clear();
        m_runningVolume = 0.0;
    }
}

// Replays past ticks into the footprint alone; leg prices, flow and volumes are not touched, and
// the driver is not consulted. Nothing is cleared first, so the ticks continue the forming candle.
void Mag7Aggregator::backfillBlendedFootprint(const QHash<QString, HistoricalTickList>& ticksByLeg) {
    double num = 0.0, den = 0.0;
    for (const Sym& s : m_legDefs) {
        const auto it = ticksByLeg.constFind(s.symbol);
        if (it == ticksByLeg.constEnd() || it->isEmpty() || !(it->last().price > 0.0))
            continue;
        num += s.weight * it->last().price;
        den += s.weight;
    }
    // Set from the blend of the legs' last prices before the replay. Otherwise the first tick,
    // with one leg priced, would fix the width from that leg's price alone.
    if (den > 0.0 && !(m_binSize > 0.0))
        m_binSize = std::max(num / den * 0.0003, 0.01);

    struct Merged {
        int64_t timeMs;
        double price;
        double size;
        bool buy;
        int leg;
    };
    std::vector<Merged> merged;
    for (int i = 0; i < m_legDefs.size(); ++i) {
        const auto it = ticksByLeg.constFind(m_legDefs[i].symbol);
        if (it == ticksByLeg.constEnd())
            continue;
        for (const HistoricalTick& t : *it)
            merged.push_back({t.timeMs, t.price, t.size, t.buy, i});
    }
    // Stable, so ticks of the same millisecond keep their order within a leg.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Merged& a, const Merged& b) { return a.timeMs < b.timeMs; });

    // Prices as of the replayed moment, separate from the live ones; a leg joins the blend at its
    // first valid tick.
    std::vector<double> legPrice(size_t(m_legDefs.size()), 0.0);
    for (const Merged& t : merged) {
        if (!(t.price > 0.0) || !(t.size > 0.0))
            continue;
        legPrice[size_t(t.leg)] = t.price;
        double n = 0.0, d = 0.0;
        for (int i = 0; i < m_legDefs.size(); ++i) {
            if (legPrice[size_t(i)] > 0.0) {
                n += m_legDefs[i].weight * legPrice[size_t(i)];
                d += m_legDefs[i].weight;
            }
        }
        if (d > 0.0)
            addFootprintTick(n / d, t.size, t.buy);
    }
}

// An empty symbol returns the footprint to the blend. Candles already built stay as they are.
void Mag7Aggregator::setFootprintDriver(const QString& symbol) { m_footprintDriver = symbol.trimmed().toUpper(); }

// The bin width survives, so later candles keep the same price grid.
void Mag7Aggregator::clearFootprint() {
    m_closedCandles.clear();
    m_formingCandle.clear();
    m_runningVolume = 0.0;
}

void Mag7Aggregator::resetSession() {
    // The prices stay: the blend goes on from them.
    for (LegState& leg : m_legStates) {
        leg.signedVolume = 0.0;
        leg.totalVolume = 0.0;
        leg.flow = Flow{};
    }
    clearFootprint();
}

} // namespace quorvane
