// The ladder's footprint bars: one-minute candles merged into longer bars on wall-clock
// boundaries, and the history backfill that fills the last three quarters of an hour from
// historical ticks so the column is full the moment a symbol is set; and which bars the
// footprint panel shows.
#include <cmath>
#include <deque>

#include "data/HistoricalTickFetcher.h"
#include "orderflow/DomClock.h"
#include "orderflow/DomSceneFrame.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/DomV2WindowState.h"
#include "services/AuthToken.h"

namespace quorvane {

namespace {

constexpr size_t kFpCandleCap = 45;
constexpr int64_t kFpBackfillWindowMs = 898000;

inline double fpTick(double t) { return t > 0 ? t : 0.25; }

} // namespace

void DomLadderRules::mergeFpCandleInto(FpCandle& target, const FpCandle& source) {
    const double tt = fpTick(target.tick);
    const double st = fpTick(source.tick);
    const bool same = std::fabs(tt - st) <= tt * 1e-9;
    for (auto it = source.cells.cbegin(); it != source.cells.cend(); ++it) {
        const qint64 key = same ? it.key() : std::llround(st * double(it.key()) / tt);
        FpCell& cell = target.cells[key];
        cell.buy += it->buy;
        cell.sell += it->sell;
        if (cell.buy + cell.sell > target.pocVolume) {
            target.pocVolume = cell.buy + cell.sell;
            target.pocKey = key;
        }
    }
    target.high = std::max(target.high, source.high);
    if (source.low > 0 && (target.low <= 0 || source.low < target.low))
        target.low = source.low;
}

std::deque<DomV2Window::FpCandle> DomV2Window::footprintBars(int minutes) const {
    if (minutes <= 1)
        return m_d->footprintCandles;
    std::deque<FpCandle> out;
    for (const FpCandle& c : m_d->footprintCandles) {
        const int64_t start = int64_t(minutes) * (c.time / minutes);
        if (out.empty() || out.back().time != start) {
            FpCandle bar;
            bar.time = start;
            bar.tick = c.tick;
            out.push_back(std::move(bar));
        }
        mergeFpCandleInto(out.back(), c);
    }
    for (FpCandle& bar : out) {
        bar.pocVolume = 0.0;
        bar.pocKey = 0;
        for (auto it = bar.cells.cbegin(); it != bar.cells.cend(); ++it) {
            const double total = it->buy + it->sell;
            if (total > bar.pocVolume || (total == bar.pocVolume && total > 0 && it.key() < bar.pocKey)) {
                bar.pocVolume = total;
                bar.pocKey = it.key();
            }
        }
    }
    return out;
}

QList<DomV2Window::FpBarSummary> DomV2Window::footprintBarsForTest(int minutes) const {
    QList<FpBarSummary> out;
    for (const FpCandle& c : footprintBars(minutes)) {
        FpBarSummary s;
        s.time = c.time;
        for (const FpCell& cell : c.cells) {
            s.buyVolume += cell.buy;
            s.sellVolume += cell.sell;
        }
        s.levels = c.cells.size();
        s.pocKey = c.pocKey;
        s.pocVolume = c.pocVolume;
        s.high = c.high;
        s.low = c.low;
        s.forming = false;
        out.append(s);
    }
    return out;
}

void DomV2Window::backfillFootprintHistory() {
    if (!m_d->liveBackfillEnabled || m_d->symbol.isEmpty() || currentAuthToken().isEmpty())
        return;
    if (!m_d->backfillFetcher) {
        m_d->backfillFetcher = new HistoricalTickFetcher(this);
        connect(m_d->backfillFetcher, &HistoricalTickFetcher::windowReady, this,
                [this](const QString& symbol, qint64 from, qint64, const QList<HistoricalTick>& ticks, bool truncated,
                       bool) { onBackfillWindowReady(symbol, from, ticks, truncated); });
    }
    m_d->backfillSymbol = m_d->symbol;
    m_d->backfillChunksLeft = 2;
    const int64_t now = domNowMs();
    m_d->backfillFetcher->fetchWindow(m_d->symbol, now - kFpBackfillWindowMs, now);
}

void DomV2Window::onBackfillWindowReady(const QString& symbol, qint64 fromMs, const QList<HistoricalTick>& ticks,
                                        bool truncated) {
    if (symbol.compare(m_d->symbol, Qt::CaseInsensitive) != 0 || ticks.isEmpty())
        return;
    // The profile is filled from history only when nothing else will: no seed and no prints.
    const bool fillProfile = m_d->seed.state() == SessSeed::Idle && m_d->sessionProfile.isEmpty();
    if (fillProfile) {
        m_d->sessionProfile.clear();
        m_d->deltaBaseline.clear();
        m_d->deltaBaselineActive = false;
        m_d->deltaBaselineMs = 0;
        m_d->sessionMaxLevelDelta = 1.0;
    }
    std::deque<FpCandle> fresh;
    for (const HistoricalTick& t : ticks) {
        if (!(t.price > 0) || !(t.size > 0))
            continue;
        const int64_t minute = t.timeMs / 60000;
        if (fresh.empty() || fresh.back().time != minute) {
            FpCandle c;
            c.time = minute;
            c.tick = m_d->tickSize > 0 ? m_d->tickSize : 0.25;
            c.high = c.low = t.price;
            fresh.push_back(std::move(c));
        }
        FpCandle& c = fresh.back();
        const qint64 cellKey = std::llround(t.price / fpTick(c.tick));
        FpCell& cell = c.cells[cellKey];
        (t.buy ? cell.buy : cell.sell) += t.size;
        if (cell.buy + cell.sell > c.pocVolume) {
            c.pocVolume = cell.buy + cell.sell;
            c.pocKey = cellKey;
        }
        c.high = std::max(c.high, t.price);
        if (c.low <= 0 || t.price < c.low)
            c.low = t.price;
        if (fillProfile) {
            m_d->addToSessionProfile(t.price, t.size, t.buy, t.timeMs, true);
        }
    }
    if (!fresh.empty()) {
        if (m_d->footprintCandles.empty() || fresh.back().time >= m_d->footprintCandles.back().time) {
            m_d->footprintCandles = std::move(fresh);
        } else {
            if (fresh.back().time == m_d->footprintCandles.front().time) {
                mergeFpCandleInto(m_d->footprintCandles.front(), fresh.back());
                fresh.pop_back();
            }
            m_d->footprintCandles.insert(m_d->footprintCandles.begin(), fresh.begin(), fresh.end());
        }
        while (m_d->footprintCandles.size() > kFpCandleCap)
            m_d->footprintCandles.pop_front();
    }
    if (!truncated && m_d->backfillChunksLeft >= 1) {
        --m_d->backfillChunksLeft;
        m_d->backfillFetcher->fetchWindow(m_d->symbol, fromMs - kFpBackfillWindowMs, fromMs);
    }
    m_d->latchDirty = true;
    m_d->needsRepaint = true;
    update();
}

// The footprint panel shows the bars of the chosen kind: the Renko bricks, the bars merged to
// the chosen timeframe, or the one-minute bars; it waits until the tape brought any.
void DomV2Window::State::paintFootprintPanel(SkCanvas* canvas, Frame& f) {
    if (!footprintEnabled || f.footprint.w <= 8 || rows.empty())
        return;
    if (footprintCandles.empty() && !(footprintBrick > 0 && !renko.bricks().empty())) {
        footprintPanel.paint(canvas, f, nullptr, f.footprint.w, clusterBubblesEnabled);
        return;
    }
    std::deque<FpCandle> owned;
    const std::deque<FpCandle>* bars = &footprintCandles;
    if (footprintBrick > 0) {
        owned = renko.bandCandles();
        bars = &owned;
    } else if (footprintTfMinutes >= 2) {
        owned = owner->footprintBars(footprintTfMinutes);
        bars = &owned;
    }
    footprintPanel.paint(canvas, f, bars, f.footprint.w, clusterBubblesEnabled);
}

} // namespace quorvane
