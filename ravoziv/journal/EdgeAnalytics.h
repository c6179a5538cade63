// The rows of the store's edge queries: one group's summary (by tag, symbol, playbook setup or
// dealer-gamma regime), the R distribution and the whole-filter statistics.
#pragma once

#include "market/JournalRecords.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <array>
#include <limits>

namespace quorvane {

struct EdgeRow {
    QString label;
    QColor color;
    int id = 0;
    qint64 snapshotId = -1;
    int kind = -1;
    int trades = 0;
    double winRate = std::numeric_limits<double>::quiet_NaN();
    double net = 0;
    // `net` as a trader reads it: the dollars and each other currency apart.
    MoneyByCurrency netMoney;
    double avgNet = 0;
    double avgR = std::numeric_limits<double>::quiet_NaN();
    double sumR = std::numeric_limits<double>::quiet_NaN();
    // The one profit factor of a row of one currency; NaN for a row of several, whose profit
    // factors are each currency's own (`profitFactors`, "" for the dollars).
    double profitFactor = std::numeric_limits<double>::quiet_NaN();
    QMap<QString, double> profitFactors;
    // The average, best and worst trip as a trader reads them: each currency's own.
    MoneyByCurrency avgNetMoney;
    MoneyByCurrency bestWinMoney;
    MoneyByCurrency worstLossMoney;
    double bestWin = 0; // at par, for ordering the rows only
    double worstLoss = 0;
    double maxDrawdown = 0;
    // The drawdown as a trader reads it: each currency's own deepest fall.
    MoneyByCurrency maxDrawdownMoney;
};

struct RegimeEdgeRow {
    int regime = 2; // 0 positive gamma, 1 negative, 2 none captured
    EdgeRow row;
    int zeroDteCount = 0;
    double avgZeroDte = std::numeric_limits<double>::quiet_NaN();
    int wallDistCount = 0;
    double medianWallDist = std::numeric_limits<double>::quiet_NaN();
};

struct RHistogram {
    std::array<int, 8> bins{};
    int noR = 0;
    static constexpr const char* kLabels[8] = {"<-3", "-3", "-2", "-1", "0", "+1", "+2", "3+"};
    static QString bucketLabel(int bucket);
    // The bucket of a known R: its floor clamped to -4..3, moved to 0..7.
    static int bucketOf(double r);
};

struct AnalyticsStats {
    TradeStats totals;
    double avgWinR = std::numeric_limits<double>::quiet_NaN();
    double avgLossR = std::numeric_limits<double>::quiet_NaN();
    double maxDrawdown = 0;
    MoneyByCurrency maxDrawdownMoney;
    int longestWinStreak = 0;
    int longestLossStreak = 0;
    int noR = 0;
};

} // namespace quorvane
