// One trading day summed from its closed trades: the record the day card's facts line, the
// debrief view and its spoken line read.
#pragma once

#include "market/JournalRecords.h"

#include <QColor>

namespace quorvane {

struct DebriefTagCount {
    int tagId = 0;
    QString name;
    QColor color;
    int count = 0;
};

struct SessionDebrief {
    QDate date;
    int trades = 0;
    int wins = 0;
    int losses = 0;
    int scratches = 0;
    double gross = 0;
    double fees = 0;
    double net = 0;
    // `gross` and `net` as a trader reads them: the dollars and each other currency apart (a
    // euro trip's fees are the account's dollars).
    MoneyByCurrency grossMoney;
    MoneyByCurrency netMoney;
    bool hasBestWorst = false;
    QString bestSymbol;
    QString worstSymbol;
    double bestNet = 0;
    double worstNet = 0;
    MoneyByCurrency bestNetMoney;
    MoneyByCurrency worstNetMoney;
    qint64 bestCloseMs = 0;
    qint64 worstCloseMs = 0;
    double sumR = 0;
    int countR = 0;
    qint64 totalHoldMs = 0;
    int playbookLinked = 0;
    QList<DebriefTagCount> tagCounts; // count descending, then name by the locale
    int untagged = 0;
};

// Open trips are skipped; tag ids without a tag are dropped from the tallies.
SessionDebrief computeSessionDebrief(const QList<RoundTripTrade>& trades, const QList<JournalTag>& tags,
                                     const QDate& date);

} // namespace quorvane
