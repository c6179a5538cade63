// How the trader's own trades fared when they were entered right at one of their touched
// levels: the closed trades whose average entry lies within a few ticks of such a level.
#pragma once

#include "market/JournalRecords.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

struct LevelsLoopExpectancy {
    int trades = 0;
    int winners = 0;
    int losers = 0;
    double netSum = 0;
    double rSum = 0;
    int rCount = 0;
};

// `levelPrices`: symbol (a root applies to its dated contracts) to its touched level prices;
// `ticks`: the band around a level, in the symbol's ticks.
LevelsLoopExpectancy computeLevelsLoopExpectancy(const QList<RoundTripTrade>& trades,
                                                 const QHash<QString, QList<double>>& levelPrices, int ticks);

// "HORIZONTAL", "ZONE", "TRENDLINE" (translated), "—" for any other kind.
QString levelKindName(int kind);

} // namespace quorvane
