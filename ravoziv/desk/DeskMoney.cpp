// Money arithmetic of the desk; see DeskMoney.h.
#include "desk/DeskMoney.h"

#include "core/DeskDay.h"
#include "core/numtext.h"

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

namespace quorvane {

namespace {

QList<RoundTripTrade> closedSince(const QList<RoundTripTrade>& trips, std::int64_t sinceMs) {
    QList<RoundTripTrade> out;
    // The floor of 1 keeps out trips whose closeMs is 0 or less, even when sinceMs itself is 0 or
    // negative.
    for (const RoundTripTrade& t : trips)
        if (t.closeMs >= std::max<std::int64_t>(sinceMs, 1))
            out.append(t);
    // Callers run a peak over the result, so it must go oldest first; trips closed in the same
    // millisecond keep their input order.
    std::stable_sort(out.begin(), out.end(),
                     [](const RoundTripTrade& a, const RoundTripTrade& b) { return a.closeMs < b.closeMs; });
    return out;
}

} // namespace

std::int64_t deskMidnightMs(std::int64_t nowMs) { return deskDayStartMs(deskDateOf(nowMs)); }

QList<AccountPnlRow> sessionPnlRows(const QList<RoundTripTrade>& trips, std::int64_t midnightMs) {
    // The map's key order gives the rows their ascending order. Trips without an account share a
    // row with an account actually named PAPER.
    QMap<QString, QList<RoundTripTrade>> byAccount;
    for (const RoundTripTrade& t : closedSince(trips, midnightMs))
        byAccount[t.account.isEmpty() ? QStringLiteral("PAPER") : t.account].append(t);
    QList<AccountPnlRow> rows;
    for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it) {
        AccountPnlRow row;
        row.account = it.key();
        std::set<QString> symbols;
        double winSum = 0.0;
        double lossSum = 0.0;
        double cumulative = 0.0;
        double peak = 0.0;
        for (const RoundTripTrade& t : it.value()) {
            symbols.insert(t.symbol);
            row.dayPnl += t.netPnl;
            ++row.trades;
            // A trip netting exactly 0 counts in trades only, so wins plus losses can be less than
            // trades.
            if (t.netPnl > 0) {
                winSum += t.netPnl;
                ++row.wins;
            } else if (t.netPnl < 0) {
                lossSum += t.netPnl;
                ++row.losses;
            }
            cumulative += t.netPnl;
            // The peak must take in this trip before the fall is measured. Results of +100, -150,
            // +80 run 100, -50, 30: runup 100, drawdown -150.
            peak = std::max(peak, cumulative);
            row.drawdown = std::min(row.drawdown, cumulative - peak);
            row.runup = std::max(row.runup, peak);
        }
        row.averageWin = row.wins > 0 ? winSum / row.wins : 0.0;
        row.averageLoss = row.losses > 0 ? lossSum / row.losses : 0.0;
        QStringList names(symbols.begin(), symbols.end());
        row.symbols = names.join(QLatin1Char(' '));
        rows.append(row);
    }
    return rows;
}

DayRealised dayRealised(const QList<RoundTripTrade>& closed, std::int64_t midnightMs) {
    DayRealised day;
    double peak = 0.0;
    for (const RoundTripTrade& t : closedSince(closed, midnightMs)) {
        day.realised += t.netPnl;
        peak = std::max(peak, day.realised);
        // Kept positive, unlike the row's drawdown. Results of -40, +100, -30 run -40, 60, 30, so
        // the opening fall of 40 stands.
        day.drawdown = std::max(day.drawdown, peak - day.realised);
    }
    return day;
}

RDistribution rDistribution(const QList<RoundTripTrade>& closedNewestFirst) {
    RDistribution d;
    if (closedNewestFirst.isEmpty())
        return d;
    d.bins.assign(8, 0);
    // Trades without stops use up places among the 20 too, so the bins and withoutStops add up to
    // n.
    const qsizetype n = std::min<qsizetype>(closedNewestFirst.size(), kRDistributionTrades);
    for (qsizetype i = 0; i < n; ++i) {
        const RoundTripTrade& t = closedNewestFirst[i];
        if (std::isfinite(t.rMultiple) && t.initialRisk > 0) {
            // Floor comes before the clamp: -0.2 goes to bin 3, 0 to bin 4, -3.5 to bin 0, and 3
            // or more to bin 7. The finite check above keeps NaN out of the int conversion.
            const double bucket = std::clamp(std::floor(t.rMultiple), -4.0, 3.0);
            ++d.bins[std::size_t(int(bucket) + 4)];
        } else {
            ++d.withoutStops;
        }
    }
    return d;
}

RiskSeverity riskSeverity(bool hasData, double limit, double realisedToday) {
    if (!hasData)
        return RiskSeverity::NoData;
    // Tested before Caution, which would also match. With a limit of 1000, -500 is a Breach and
    // -499 a Caution.
    if (limit > 0 && realisedToday <= -0.5 * limit)
        return RiskSeverity::Breach;
    if (realisedToday < 0)
        return RiskSeverity::Caution;
    return RiskSeverity::Safe;
}

QString riskMoneyText(double value) {
    // The sign is split off so that it stands before the dollar: -12.5 reads -$12.50.
    return QStringLiteral("%1$%2").arg(value < 0 ? QStringLiteral("-") : QString(),
                                       numtext::number(std::fabs(value), 'f', 2));
}

} // namespace quorvane
