// The number forms every analytics board writes, and the equity curve without the trades the
// trader tagged as mistakes.
#pragma once

#include "market/JournalRecords.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace quorvane {

// Compact dollars with "+" in front of a gain ("+$1.2K", "-$340").
QString fmtSignedCompact(double v);
// The same for a result kept by currency, each currency apart ("-$5 +€500").
QString fmtSignedCompact(const MoneyByCurrency& v);
// Whole dollars with the locale's grouping ("+$1,234", "-$57", "$0"); compact from 100,000.
QString fmtSignedWhole(double v);
// The same for a result kept by currency, each currency apart ("+$1,234 -€57").
QString fmtSignedWhole(const MoneyByCurrency& v);
// "+1.25R", "-0.50R", "0.00R"; "—" when unknown. The sign stays in front on a desk that reads right to left.
QString fmtR(double r);

// A profit factor as a board writes it: "1.50", "∞", or for trips of several currencies each
// one's own ratio after its currency ("$ 1.50 · € 2.00"); empty when nothing was decided.
// `leaning` is 1 when every ratio is at least 1, -1 when every one is below, 0 otherwise.
struct ProfitFactorText {
    QString text;
    int leaning = 0;
};
ProfitFactorText fmtProfitFactor(const QMap<QString, double>& byCurrency);

struct MistakesCost {
    QList<double> exMistakesCurve; // the dollars, one point per closed trade, flat at mistake trades
    double cost = 0;               // summed net of the trades that carry a mistake tag
    MoneyByCurrency costMoney;     // `cost` as a trader reads it, each currency apart
    int count = 0;
};

// `trades` oldest first; open trips are skipped.
MistakesCost computeMistakesCost(const QList<RoundTripTrade>& trades, const QSet<int>& mistakeTagIds);

} // namespace quorvane
