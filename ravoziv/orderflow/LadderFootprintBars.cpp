// The footprint candles: the live fold, the history backfill and the merge into longer bars.
#include "orderflow/LadderFootprintBars.h"

#include <cmath>

#include "data/HistoricalTickFetcher.h"
#include "orderflow/DomLadderRules.h"

namespace quorvane {

namespace {

// Keeps one-minute candles, at most 45, with buy and sell volume per price cell. addPrint folds
// live prints into the last candle, while backfill asks for past ticks and onWindow turns each
// answer into candles, joins them to the stored ones and asks for the window before it. bars
// builds longer bars on each call and leaves the stored candles as they are. m_version rises
// whenever the candles change.
constexpr size_t kFpCandleCap = 45;
// This is 14 minutes 58 seconds; three such windows reach back just under 45 minutes, about what
// the candle cap holds.
constexpr int64_t kFpBackfillWindowMs = 898000;

inline double fpTick(double t) { return t > 0 ? t : 0.25; }

// Adds one print to the candle, keeping its point of control and range.
void addToCandle(DomLadderTypes::FpCandle& c, double price, double size, bool buy) {
    // At a tick of 0.25 a price of 100.50 falls in cell 402. Rounding to the nearest absorbs small
    // floating-point errors.
    const qint64 cellKey = std::llround(price / fpTick(c.tick));
    DomLadderTypes::FpCell& cell = c.cells[cellKey];
    (buy ? cell.buy : cell.sell) += size;
    // Volumes only grow, so checking the cell just changed is enough. On a tie the cell that got
    // there first stays.
    if (cell.buy + cell.sell > c.pocVolume) {
        c.pocVolume = cell.buy + cell.sell;
        c.pocKey = cellKey;
    }
    // No print is at 0, so a low of 0 is a candle without a range yet (crude's is below zero).
    c.high = c.low == 0 ? price : std::max(c.high, price);
    c.low = c.low == 0 ? price : std::min(c.low, price);
}

} // namespace

LadderFootprintBars::LadderFootprintBars(std::function<double()> tick, QObject* parent)
    : QObject(parent), m_tick(std::move(tick)) {}

double LadderFootprintBars::tickOrDefault() const {
    const double tick = m_tick ? m_tick() : 0.0;
    return tick > 0 ? tick : 0.25;
}

void LadderFootprintBars::addPrint(double price, double size, bool buy, int64_t atMs) {
    const int64_t minute = atMs / 60000;
    // Any minute other than the last candle's opens a new candle at the back, so prints need to
    // come in time order.
    if (m_candles.empty() || m_candles.back().time != minute) {
        FpCandle c;
        c.time = minute;
        c.high = price;
        c.low = price;
        // The tick is fixed for the candle's life, because its cell keys are prices counted in
        // that tick.
        c.tick = tickOrDefault();
        m_candles.push_back(std::move(c));
        while (m_candles.size() > kFpCandleCap)
            m_candles.pop_front();
    }
    addToCandle(m_candles.back(), price, size, buy);
    ++m_version;
}

std::deque<LadderFootprintBars::FpCandle> LadderFootprintBars::bars(int minutes) const {
    if (minutes <= 1)
        return m_candles;
    std::deque<FpCandle> out;
    for (const FpCandle& c : m_candles) {
        // Integer division finds the bar's start: for 5-minute bars, minute 1003 belongs to 1000.
        const int64_t start = int64_t(minutes) * (c.time / minutes);
        if (out.empty() || out.back().time != start) {
            FpCandle bar;
            bar.time = start;
            bar.tick = c.tick;
            out.push_back(std::move(bar));
        }
        DomLadderRules::mergeFpCandleInto(out.back(), c);
    }
    // Worked out again from the merged cells, since a price that is second in each minute can be
    // the busiest of the whole bar.
    for (FpCandle& bar : out) {
        bar.pocVolume = 0.0;
        bar.pocKey = 0;
        for (auto it = bar.cells.cbegin(); it != bar.cells.cend(); ++it) {
            const double total = it->buy + it->sell;
            // Equal totals go to the lower price, so the result does not depend on the order in
            // which the cells are walked.
            if (total > bar.pocVolume || (total == bar.pocVolume && total > 0 && it.key() < bar.pocKey)) {
                bar.pocVolume = total;
                bar.pocKey = it.key();
            }
        }
    }
    return out;
}

void LadderFootprintBars::backfill(const QString& symbol, int64_t nowMs) {
    // Created and connected once, so a later backfill does not handle each window twice.
    if (!m_fetcher) {
        m_fetcher = new HistoricalTickFetcher(this);
        connect(m_fetcher, &HistoricalTickFetcher::windowReady, this,
                [this](const QString& s, qint64 from, qint64, const QList<HistoricalTick>& ticks, bool truncated,
                       bool) { onWindow(s, from, ticks, truncated); });
    }
    m_backfillSymbol = symbol;
    // Up to two older windows may follow the first.
    m_chunksLeft = 2;
    m_fetcher->fetchWindow(symbol, nowMs - kFpBackfillWindowMs, nowMs);
}

void LadderFootprintBars::abort() {
    if (m_fetcher)
        m_fetcher->abort();
}

void LadderFootprintBars::onWindow(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks,
                                   bool truncated) {
    // An answer for an earlier symbol is ignored. An empty window also ends the chain, as no older
    // one is requested.
    if (symbol.compare(m_backfillSymbol, Qt::CaseInsensitive) != 0 || ticks.isEmpty())
        return;
    emit historyArrived(symbol, ticks);
    std::deque<FpCandle> fresh;
    for (const HistoricalTick& t : ticks) {
        // The fetcher kept only the symbol's prices: 0 is none, crude's may be below zero.
        if (t.price == 0 || !(t.size > 0))
            continue;
        const int64_t minute = t.timeMs / 60000;
        if (fresh.empty() || fresh.back().time != minute) {
            FpCandle c;
            c.time = minute;
            c.tick = tickOrDefault();
            c.high = c.low = t.price;
            fresh.push_back(std::move(c));
        }
        addToCandle(fresh.back(), t.price, t.size, t.buy);
    }
    if (!fresh.empty()) {
        // History reaching the newest stored minute replaces all candles; merging would count
        // trades in the shared minutes twice.
        if (m_candles.empty() || fresh.back().time >= m_candles.back().time) {
            m_candles = std::move(fresh);
        } else {
            // A window's edge can cut through a minute. Its two parts become one candle here, or
            // the insert would leave two with the same time.
            if (fresh.back().time == m_candles.front().time) {
                DomLadderRules::mergeFpCandleInto(m_candles.front(), fresh.back());
                fresh.pop_back();
            }
            m_candles.insert(m_candles.begin(), fresh.begin(), fresh.end());
        }
        while (m_candles.size() > kFpCandleCap)
            m_candles.pop_front();
        ++m_version;
    }
    // The next window ends where this one began. A truncated answer stops the chain.
    if (!truncated && m_chunksLeft >= 1) {
        --m_chunksLeft;
        m_fetcher->fetchWindow(m_backfillSymbol, fromMs - kFpBackfillWindowMs, fromMs);
    }
    emit changed();
}

} // namespace quorvane
