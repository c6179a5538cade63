// The open book's legs as the views that net them per underlying read them, apart from the legs
// of no known value (a future the contract table does not hold) and the options whose greeks
// could not be worked out: those are left out of every
// dollar figure and named, so a view says they are unknown rather than count them at a guess.
#pragma once

#include <QStringList>
#include <QVector>

#include <vector>

#include "analytics/portfolio.h"

namespace quorvane {

struct PositionLegSnapshot;

struct BookLegs {
    std::vector<portfolio::AggLeg> legs; // by underlying, with its point value
    QStringList unknown;                 // the symbols left out, in the book's order
};

BookLegs bookLegsOf(const QVector<PositionLegSnapshot>& snapshot);

// The name a leg is left out under (a future of no known value by its symbol, an option whose
// greeks could not be worked out by its label), or empty when the leg counts.
QString leftOutName(const PositionLegSnapshot& leg);

// "ZRH6 unknown" for the header of a view that left such legs out; empty when it left none.
QString unknownLegsText(const QStringList& unknown);

} // namespace quorvane
