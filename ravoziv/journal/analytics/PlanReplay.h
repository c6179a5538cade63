// What a bracketed trade would have made had its planned stop and target been left alone:
// the bracket replayed on the recorded one-minute bars after the entry with conservative model
// fills (a target fills only one tick through it, a gap through the stop fills at the open, a
// minute reaching both levels or the entry's own minute reaching either is never guessed).
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QString>

#include <limits>
#include <vector>

namespace quorvane {

struct MinuteBar {
    qint64 timeMs = 0; // start of the minute, UTC
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
};

enum PlanOutcome : int { NoPlan = 0, NoTape = 1, Target = 2, Stop = 3, Ambiguous = 4, Open = 5 };

// The board's words for an outcome; empty outside 0..5.
QString planOutcomeText(int outcome);
// Target, Stop and Open carry an exit and a plan result.
inline bool planResolved(int outcome) { return outcome == Target || outcome == Stop || outcome == Open; }

struct PlanReplay {
    qint64 tradeId = 0;
    int outcome = NoPlan;
    qint64 exitMs = 0;
    double exitPrice = 0;
    // Gross, account currency; NaN without an exit, or for a future of no known point value.
    double planPnl = std::numeric_limits<double>::quiet_NaN();
    double actualPnl = 0;                                      // the trade's gross as traded
};

struct PlanSummary {
    int considered = 0;
    int replayed = 0;
    int ambiguous = 0;
    int noTape = 0;
    int planBetter = 0;
    double planTotal = 0;
    double actualTotal = 0;
};

// `bars` in time order; a tick not above 0 stands for 0.01.
PlanReplay replayPlan(const RoundTripTrade& trade, const std::vector<MinuteBar>& bars, double tick);
// Plan and actual are summed over the same resolved replays of a known result only.
PlanSummary summarizePlans(const QList<PlanReplay>& replays);
// The bars of a service chart reply ({"ohlc": [...]}, times in seconds or milliseconds), in
// time order; anything unreadable gives no bars, and a bar without its time or one of its prices,
// or with its high under its low, is left out (a minute of no tape).
std::vector<MinuteBar> parseMinuteBars(const QByteArray& body);

} // namespace quorvane
