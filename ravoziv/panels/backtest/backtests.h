// The backtest window's small rules as pure functions: the strategy template, the periods each
// strategy sends, the slow periods a sweep tries, the walk-forward fold boundaries, the elapsed
// text of the results panel, and the reading of a service reply, which every operation shares.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorvane::backtests {

// The editor's text for a strategy, symbol and timeframe: the ten template lines.
QString templateText(const QString& strategy, const QString& symbol, const QString& timeframe);
// Fast and slow periods: 10 and 30 when the strategy's text holds "10/30", else 20 and 50.
void fastSlowFor(const QString& strategy, int* fast, int* slow);
// The slow periods of a sweep: the range in either order, `steps` values rounded half away from
// zero, at least 2, repeats dropped; a single value max(lo, 2) for fewer than 2 steps.
std::vector<int> sweepValues(int from, int to, int steps);
// The slow periods of `values` above the fast period: a slow average at or below the fast one
// never crosses it, so its run trades nothing and is no point of a sweep or a walk-forward.
std::vector<int> slowValuesAbove(const std::vector<int>& values, int fast);
// The n + 1 fold boundaries from `from` to `to` (n folds); empty when the range is shorter than
// 2 days a fold or either day is invalid.
QList<QDate> foldBoundaries(const QDate& from, const QDate& to, int folds);
// "%llds", "%lldm" or "%lldh" of the time since a run, as "RAN %1 AGO" shows it.
QString elapsedText(int64_t elapsedMs);
// "RAN 5s AGO" as the trader's language writes it, the unit inside the sentence ("5秒前に実行",
// "VOR 2 MIN. GELAUFEN"): a bare "5s" or "2m" would read as a timeframe or a month.
QString ranAgoText(int64_t elapsedMs);

// A service reply of status 200, read once for the run, the sweep and the walk-forward.
struct ReplyRead {
    enum Kind {
        Result,      // a "summary" object came back
        ScriptError, // a non-empty "errors" array; `scriptMessage` holds its first "message"
        Unreadable,  // not a JSON object, or neither errors nor a summary: never a run of zeros
    };
    Kind kind = Unreadable;
    // The "error" string of the body's object, what a failed reply says; empty when none.
    QString errorText;
    QString scriptMessage; // empty when the first entry had no "message"
    double initialEquity = 100000;
    double finalEquity = 100000; // NaN when the runner sent none
    // The summary's figures as sent; NaN when the runner left one out or sent no number: a
    // missing return, win rate or drawdown is a gap, never a measured-looking 0.
    double totalReturnPct = 0;
    int trades = 0;
    double winRate = 0; // fraction
    double maxDrawdownPct = 0;
    // The ratios and the expectancy as sent; NaN when they are no number: a runner has none for
    // a curve without variance (a run that never traded) and sends null, which is no 0.00.
    double sharpe = 0;
    double sortino = 0;
    // "profit_factor" as sent; NaN when it is not a number (a run without a losing trade has no
    // finite one). profitFactorText reads it with the trades.
    double profitFactor = 0;
    double expectancy = 0;
    bool hasCagr = false;
    double cagr = 0;
    std::vector<double> equity; // the numbers of "equity_curve"."values" minus the initial equity
    bool hasTradeStats = false;
    double avgWin = 0;  // NaN when no trade won
    double avgLoss = 0; // NaN when no trade lost
    double avgBarsHeld = 0;
    double grossWin = 0;  // over "trades", when hasTradeStats
    double grossLoss = 0; // 0 or below
};
// Runs on the reply reader's pool: a year of one-minute bars is megabytes of JSON, never parsed
// on the window's thread.
ReplyRead readReply(const QByteArray& body);
// The points of a curve as a plot `columns` pixels wide draws them: every point while there are
// no more than two a column, else the first and the last and, column by column, the lowest and
// the highest in the order they came. A year of one-minute equities (350,000 points) drawn on a
// few hundred pixels shows the same line, its extremes included, for a few hundred segments.
std::vector<double> drawnCurve(const std::vector<double>& values, int columns);
// The profit factor of a run: gross wins over gross losses; positive infinity when it made money
// and lost on no trade; NaN when it has none to give (no trades, or nothing won or lost).
double profitFactorOf(const ReplyRead& r);
// "—" for NaN, "∞" for an infinite factor, else the number to 2 decimals.
QString profitFactorText(double profitFactor);
// A percentage figure with its decimals and "%" ("12.50%"), or the missing figure's mark alone
// when it is no number.
QString percentText(double percent, int decimals);

// The text of a failure that is not a script's own.
inline const char* const kUnreadableReply = "Backtest reply unreadable.";

} // namespace quorvane::backtests
