// The money arithmetic of the session P&L strip and the risk dashboard, apart from painting:
// today's round trips per account, the day's equity path, the R-multiple bins and the severity
// against the daily loss limit. "Today" starts at local midnight of the computer's own zone.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

#include "market/JournalRecords.h"

namespace quorvane {

// The desk's midnight of the day `nowMs` falls on, in ms since the epoch: New York's on the
// exchange clock, so a Tokyo machine's midnight (10:00 in New York) never cuts a session in two.
std::int64_t deskMidnightMs(std::int64_t nowMs);

struct AccountPnlRow {
    QString account; // "PAPER" for round trips without an account
    QString symbols; // distinct, sorted case-sensitively, joined by one blank
    double dayPnl = 0.0;
    int trades = 0;
    double averageWin = 0.0;
    double averageLoss = 0.0; // negative, or 0
    int wins = 0;
    int losses = 0;
    double drawdown = 0.0; // <= 0
    double runup = 0.0;    // >= 0
};

// One row per account of the round trips closed at or after `midnightMs` (open trips never),
// in ascending order of the account text.
QList<AccountPnlRow> sessionPnlRows(const QList<RoundTripTrade>& trips, std::int64_t midnightMs);

// Today's realised result and the largest fall of its running total from the peak (which
// starts at 0, so a day opening with losses counts them).
struct DayRealised {
    double realised = 0.0;
    double drawdown = 0.0; // >= 0
};
DayRealised dayRealised(const QList<RoundTripTrade>& closed, std::int64_t midnightMs);

// The last 20 closed trades (newest first in `closedNewestFirst`) binned by R: eight bins from
// "<-3R" to "≥3R"; trades without a risk or an R go to withoutStops. Empty bins with no trade.
struct RDistribution {
    std::vector<int> bins;
    int withoutStops = 0;
};
inline constexpr int kRDistributionTrades = 20;
RDistribution rDistribution(const QList<RoundTripTrade>& closedNewestFirst);

enum class RiskSeverity { NoData, Safe, Caution, Breach };
// Breach from half the limit lost (inclusive); a limit of 0 or less never breaches.
RiskSeverity riskSeverity(bool hasData, double limit, double realisedToday);

// "%s$%.2f" of the absolute value, "-" for a negative one.
QString riskMoneyText(double value);

} // namespace quorvane
