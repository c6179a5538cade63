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
    // A low of 0 is a candle without a range yet; a range may lie below zero (crude).
    if (source.low != 0) {
        target.high = target.low == 0 ? source.high : std::max(target.high, source.high);
        target.low = target.low == 0 ? source.low : std::min(target.low, source.low);
    }
}

std::deque<DomV2Window::FpCandle> DomV2Window::footprintBars(int minutes) const { return m_d->footprint.bars(minutes); }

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
    if (!m_d->seed.backfillEnabled() || m_d->symbol.isEmpty() || currentAuthToken().isEmpty())
        return;
    m_d->footprint.backfill(m_d->symbol, domNowMs());
}

// A ladder opened signed out asked for neither history: its VWAP and profile would count only the
// prints since it opened, under no "SINCE OPEN" or "PARTIAL" word. The seed is armed before the
// backfill goes out, so the backfill's answer finds it running and leaves the profile to it; a
// seed already running or done for the symbol is left as it is.
void DomV2Window::refetchSessionHistory() {
    armSessionSeed();
    backfillFootprintHistory();
}

// History for the footprint fills the session profile too, but only when nothing else will:
// no seed and no prints.
void DomV2Window::State::foldFootprintHistory(const QString& forSymbol, const QList<HistoricalTick>& ticks) {
    if (forSymbol.compare(symbol, Qt::CaseInsensitive) != 0)
        return;
    if (!(seed.state() == SessSeed::Idle && session.profile().isEmpty()))
        return;
    session.clearProfile();
    for (const HistoricalTick& t : ticks)
        if (t.price > 0 && t.size > 0)
            session.add(t.price, t.size, t.buy, t.timeMs, true);
}

void DomV2Window::State::paintFootprintPanel(SkCanvas* canvas, Frame& f) {
    if (!footprintPanel.enabled() || f.footprint.w <= 8 || rowWin.rows.empty())
        return;
    footprintPanel.paintChosen(canvas, f, footprint, renko, f.footprint.w);
}

} // namespace quorvane
