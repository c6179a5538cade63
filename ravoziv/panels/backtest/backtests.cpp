// The backtest window's pure rules; see backtests.h.
#include "panels/backtest/backtests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Translation.h"
#include "core/numtext.h"

namespace quorvane::backtests {

QString templateText(const QString& strategy, const QString& symbol, const QString& timeframe) {
    QString text;
    text += QStringLiteral("// %1 on %2 (%3 bars).\n").arg(strategy, symbol, timeframe);
    text += QStringLiteral("// Long when the fast SMA is above the slow SMA, flat otherwise.\n");
    text += QStringLiteral("// Periods come from the fast_len / slow_len parameters \u2014 the sweep\n");
    text += QStringLiteral("// varies slow_len. Edit freely \u2014 the editor is what the runner runs.\n");
    text += QStringLiteral("let bars = feed::bars(\"%1\", \"%2\", 3000);\n").arg(symbol, timeframe);
    text += QStringLiteral("let closes = bars.close;\n");
    text += QStringLiteral("let fast = ts::rolling_mean(closes, fast_len);\n");
    text += QStringLiteral("let slow = ts::rolling_mean(closes, slow_len);\n");
    text += QStringLiteral("let sig = fast > slow;\n");
    text += QStringLiteral("bt::backtest_with_bars(bars, sig, 100000.0, 5.0, \"limit_at_close\")\n");
    return text;
}

void fastSlowFor(const QString& strategy, int* fast, int* slow) {
    const bool short_ = strategy.contains(QLatin1String("10/30"));
    *fast = short_ ? 10 : 20;
    *slow = short_ ? 30 : 50;
}

std::vector<int> sweepValues(int from, int to, int steps) {
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    std::vector<int> values;
    if (steps <= 1) {
        values.push_back(std::max(lo, 2));
        return values;
    }
    for (int i = 0; i < steps; ++i) {
        const double exact = lo + double(hi - lo) * i / (steps - 1);
        const int value = std::max(2, int(std::round(exact))); // std::round rounds halves away from zero
        if (values.empty() || values.back() != value)
            values.push_back(value);
    }
    return values;
}

std::vector<int> slowValuesAbove(const std::vector<int>& values, int fast) {
    std::vector<int> out;
    for (const int v : values)
        if (v > fast)
            out.push_back(v);
    return out;
}

QList<QDate> foldBoundaries(const QDate& from, const QDate& to, int folds) {
    QList<QDate> bounds;
    const qint64 days = from.isValid() && to.isValid() ? from.daysTo(to) : 0;
    if (folds < 1 || days < 2LL * folds)
        return bounds;
    for (int k = 0; k < folds; ++k)
        bounds.append(from.addDays(qint64(k) * days / folds));
    bounds.append(to);
    return bounds;
}

QString elapsedText(int64_t elapsedMs) {
    if (elapsedMs < 60000)
        return QString::asprintf("%llds", static_cast<long long>(elapsedMs / 1000));
    if (elapsedMs > 3599999)
        return QString::asprintf("%lldh", static_cast<long long>(elapsedMs / 1000 / 3600));
    return QString::asprintf("%lldm", static_cast<long long>(elapsedMs / 1000 / 60));
}

QString ranAgoText(int64_t elapsedMs) {
    const QString elapsed = elapsedText(elapsedMs);
    const QString count = elapsed.chopped(1);
    switch (elapsed.back().toLatin1()) {
    case 's':
        return tr_("RAN %1s AGO").arg(count);
    case 'h':
        return tr_("RAN %1h AGO").arg(count);
    default:
        return tr_("RAN %1m AGO").arg(count);
    }
}

ReplyRead readReply(const QByteArray& body) {
    ReplyRead r;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return r;
    const QJsonObject o = doc.object();
    r.errorText = o.value(QLatin1String("error")).toString();
    const QJsonArray errors = o.value(QLatin1String("errors")).toArray();
    if (!errors.isEmpty()) {
        r.kind = ReplyRead::ScriptError;
        r.scriptMessage = errors.first().toObject().value(QLatin1String("message")).toString();
        return r;
    }
    // A 200 without a summary is no result: reading it as zeros would publish a run that never
    // happened, rank a sweep point at 0 % above real losses and crown an in-sample winner.
    const QJsonValue summaryValue = o.value(QLatin1String("summary"));
    if (!summaryValue.isObject())
        return r;
    r.kind = ReplyRead::Result;
    const QJsonObject s = summaryValue.toObject();
    auto number = [&](const char* key, double fallback = 0) { return s.value(QLatin1String(key)).toDouble(fallback); };
    // A figure the runner left out (or sent as no number) is no figure: a 0 would read as measured.
    const auto figure = [&](const char* key) {
        const QJsonValue v = s.value(QLatin1String(key));
        return v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
    };
    r.initialEquity = number("initial_equity", 100000);
    // Without it the run's profit is unknown: the start's equity would read as a flat run.
    r.finalEquity = figure("final_equity");
    r.totalReturnPct = figure("total_return_pct");
    // Held to what an int counts: a count past it (or below zero) from a broken runner would
    // otherwise wrap to -2147483648 trades.
    const double tradeCount = number("n_trades");
    r.trades =
        std::isfinite(tradeCount) ? int(std::clamp(tradeCount, 0.0, double(std::numeric_limits<int>::max()))) : 0;
    r.winRate = figure("win_rate");
    r.maxDrawdownPct = figure("max_drawdown_pct");
    r.sharpe = figure("sharpe");
    r.sortino = figure("sortino");
    r.profitFactor = figure("profit_factor");
    r.expectancy = figure("expectancy");
    r.hasCagr = s.contains(QLatin1String("cagr"));
    r.cagr = r.hasCagr ? number("cagr") : 0;
    // Only the equities sent: a null (a warm-up bar's NaN) or a text read as 0 would draw a
    // fall of the whole account before the first trade, and shift a walk-forward's stitching.
    for (const QJsonValue v :
         o.value(QLatin1String("equity_curve")).toObject().value(QLatin1String("values")).toArray())
        if (v.isDouble())
            r.equity.push_back(v.toDouble() - r.initialEquity);
    const QJsonArray trades = o.value(QLatin1String("trades")).toArray();
    if (!trades.isEmpty()) {
        r.hasTradeStats = true;
        double winSum = 0, lossSum = 0, held = 0;
        int wins = 0, losses = 0;
        for (const QJsonValue t : trades) {
            const QJsonObject trade = t.toObject();
            const double pnl = trade.value(QLatin1String("pnl")).toDouble();
            held += trade.value(QLatin1String("bars_held")).toDouble();
            if (pnl >= 0) {
                winSum += pnl;
                ++wins;
            } else {
                lossSum += pnl;
                ++losses;
            }
        }
        r.grossWin = winSum;
        r.grossLoss = lossSum;
        // An average over no trade of its kind is no figure: a 0 would read as winners (or
        // losers) that made nothing.
        r.avgWin = wins ? winSum / wins : std::numeric_limits<double>::quiet_NaN();
        r.avgLoss = losses ? lossSum / losses : std::numeric_limits<double>::quiet_NaN();
        r.avgBarsHeld = held / double(trades.size());
    }
    return r;
}

std::vector<double> drawnCurve(const std::vector<double>& values, int columns) {
    const size_t n = values.size();
    if (columns < 1 || n <= 2 * size_t(columns) + 2)
        return values;
    const size_t c = size_t(columns);
    // Two points every column, always, so each lands in its own column when they are spread
    // evenly across the plot: a spike stays where it printed.
    std::vector<double> out;
    out.reserve(2 * c + 2);
    out.push_back(values.front());
    for (size_t b = 0; b < c; ++b) {
        const size_t from = b * n / c, to = (b + 1) * n / c;
        size_t lo = from, hi = from;
        for (size_t i = from + 1; i < to; ++i) {
            if (values[i] < values[lo])
                lo = i;
            if (values[i] > values[hi])
                hi = i;
        }
        out.push_back(values[std::min(lo, hi)]);
        out.push_back(values[std::max(lo, hi)]);
    }
    out.push_back(values.back());
    return out;
}

double profitFactorOf(const ReplyRead& r) {
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    if (r.trades <= 0)
        return kNone;
    if (!std::isnan(r.profitFactor))
        return r.profitFactor;
    // The runner has no finite figure: a run that lost on no trade. Its trades tell whether it
    // won anything; without them, a win rate of one and a gain do.
    if (r.hasTradeStats) {
        if (r.grossLoss < 0)
            return r.grossWin / -r.grossLoss;
        return r.grossWin > 0 ? std::numeric_limits<double>::infinity() : kNone;
    }
    return r.winRate >= 1 && r.totalReturnPct > 0 ? std::numeric_limits<double>::infinity() : kNone;
}

QString percentText(double percent, int decimals) {
    return numtext::orMissing(percent, [&] { return numtext::number(percent, 'f', decimals) + QLatin1Char('%'); });
}

QString profitFactorText(double profitFactor) {
    if (std::isnan(profitFactor))
        return QStringLiteral("\u2014");
    if (std::isinf(profitFactor))
        return QStringLiteral("\u221E");
    return numtext::number(profitFactor, 'f', 2);
}

} // namespace quorvane::backtests
