// Trip results kept apart by the currency each trip is priced in, for the figures a trader
// reads per trade rather than as a sum: the profit factor, the average, the best and the worst
// trip, the average winner against the average loser. No rate is guessed, so euros are never
// weighed against dollars: each currency gets its own figure.
#pragma once

#include "market/JournalRecords.h"

#include <QMap>
#include <QString>

namespace quorvane {

// One currency's trips, each by its result in that currency: a dollar trip's net, a foreign
// trip's gross (its fees are the account's dollars and stay in the net beside it).
struct CurrencyResults {
    int trades = 0;
    int wins = 0;
    int losses = 0;
    double net = 0;
    double grossWin = 0;
    double grossLoss = 0; // positive
    double best = 0;      // the largest win, 0 without one
    double worst = 0;     // the largest loss (negative), 0 without one

    // Gross win over gross loss: infinity with wins and no loss, NaN with neither.
    double profitFactor() const;
};

class ResultsByCurrency {
public:
    void add(const RoundTripTrade& trip);
    // The trip's currency ("" for dollars) and its result there.
    static QString currencyOf(const RoundTripTrade& trip);
    static double resultIn(const RoundTripTrade& trip);

    // By currency code, "" first for the dollars.
    const QMap<QString, CurrencyResults>& parts() const { return m_parts; }
    QMap<QString, double> profitFactors() const;
    // The one profit factor when the trips are of one currency; NaN when they are of several,
    // which no single ratio describes.
    double profitFactor() const;
    MoneyByCurrency average() const;
    MoneyByCurrency best() const;
    MoneyByCurrency worst() const;

private:
    template <typename Figure>
    MoneyByCurrency collect(Figure figure) const;
    QMap<QString, CurrencyResults> m_parts;
};

} // namespace quorvane
