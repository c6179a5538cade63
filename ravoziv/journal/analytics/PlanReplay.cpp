// See PlanReplay.h.
#include "journal/analytics/PlanReplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine_bridge/ChartReplyBars.h"
#include "market/Instruments.h"

namespace quorvane {

namespace {

bool prUsable(double level) { return std::isfinite(level) && level > 0; }

} // namespace

QString planOutcomeText(int outcome) {
    static const char* const kTexts[6] = {"NO PLAN", "NO TAPE", "TARGET", "STOP", "AMBIGUOUS", "OPEN"};
    return outcome >= 0 && outcome < 6 ? QString::fromLatin1(kTexts[outcome]) : QString();
}

PlanReplay replayPlan(const RoundTripTrade& trade, const std::vector<MinuteBar>& bars, double tick) {
    PlanReplay r;
    r.tradeId = trade.id;
    r.actualPnl = trade.grossPnl;
    const bool hasTarget = prUsable(trade.plannedTarget);
    const bool hasStop = prUsable(trade.plannedStop);
    if ((!hasTarget && !hasStop) || trade.entryFills.isEmpty())
        return r;
    double q = 0, notional = 0;
    for (const TradeFill& f : trade.entryFills) {
        q += std::abs(f.qty);
        notional += std::abs(f.qty) * f.price;
    }
    if (!(q > 0))
        return r;
    const double entry = notional / q;
    const bool isLong = trade.entryFills.first().qty > 0;
    const double d = isLong ? 1.0 : -1.0;
    // A future the contract table does not hold replays its exit but has no result in money:
    // left unknown, never figured at a dollar a point.
    const double m = isUnpricedFuture(trade.symbol) ? std::numeric_limits<double>::quiet_NaN()
                     : trade.multiplier > 0        ? trade.multiplier
                                                   : 1.0;
    const double t = tick > 0 ? tick : 0.01;
    const qint64 entryMinute = trade.openMs / 60000 * 60000;
    const MinuteBar* last = nullptr;
    for (const MinuteBar& b : bars) {
        if (b.timeMs < entryMinute || !(b.high > 0) || !(b.low > 0))
            continue;
        const bool target =
            hasTarget && (isLong ? b.high >= trade.plannedTarget + t - 1e-9 : b.low <= trade.plannedTarget - t + 1e-9);
        const bool stop = hasStop && (isLong ? b.low <= trade.plannedStop + 1e-9 : b.high >= trade.plannedStop - 1e-9);
        // Part of the entry minute's range may predate the entry, and inside one minute the
        // order of the two levels is unknown: neither is guessed.
        if ((b.timeMs == entryMinute && (target || stop)) || (target && stop)) {
            r.outcome = Ambiguous;
            r.exitMs = b.timeMs;
            return r;
        }
        if (target || stop) {
            r.outcome = target ? Target : Stop;
            r.exitMs = b.timeMs;
            if (target)
                r.exitPrice = trade.plannedTarget;
            else {
                const bool gapped = isLong ? b.open < trade.plannedStop : b.open > trade.plannedStop;
                r.exitPrice = gapped ? b.open : trade.plannedStop;
            }
            r.planPnl = m * q * d * (r.exitPrice - entry);
            return r;
        }
        last = &b;
    }
    if (!last) {
        r.outcome = NoTape;
        return r;
    }
    r.outcome = Open;
    r.exitMs = last->timeMs + 60000;
    r.exitPrice = last->close;
    r.planPnl = m * q * d * (r.exitPrice - entry);
    return r;
}

PlanSummary summarizePlans(const QList<PlanReplay>& replays) {
    PlanSummary s;
    for (const PlanReplay& r : replays) {
        if (r.outcome == NoPlan)
            continue;
        ++s.considered;
        if (r.outcome == NoTape) {
            ++s.noTape;
        } else if (r.outcome == Ambiguous) {
            ++s.ambiguous;
        } else {
            ++s.replayed;
            if (std::isnan(r.planPnl))
                continue; // its result unknown: in neither total
            s.planTotal += r.planPnl;
            s.actualTotal += r.actualPnl;
            if (r.planPnl > r.actualPnl + 1e-9)
                ++s.planBetter;
        }
    }
    return s;
}

std::vector<MinuteBar> parseMinuteBars(const QByteArray& body) {
    std::vector<MinuteBar> bars;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return bars;
    const QJsonArray ohlc = doc.object().value(QLatin1String("ohlc")).toArray();
    bars.reserve(size_t(ohlc.size()));
    for (const QJsonValue& v : ohlc) {
        // A minute without one of its prices is a minute of no tape, never a price of 0: an open of
        // 0 took a long's stop as gapped through to 0, a close of 0 left an open bracket at 0.
        const std::optional<QuorvaneBar> bar = chartReplyBar(v.toObject());
        if (!bar)
            continue;
        MinuteBar b;
        b.timeMs = bar->time > 1'000'000'000'000LL ? bar->time : bar->time * 1000;
        b.open = bar->open;
        b.high = bar->high;
        b.low = bar->low;
        b.close = bar->close;
        bars.push_back(b);
    }
    std::stable_sort(bars.begin(), bars.end(),
                     [](const MinuteBar& a, const MinuteBar& b) { return a.timeMs < b.timeMs; });
    return bars;
}

} // namespace quorvane
