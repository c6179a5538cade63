// What a live fill paid against the order book the service recorded around it: the mid at
// arrival, the spread, the slippage in ticks and money, the markouts after it, the order
// placement that led to it and the size resting ahead of that order. Pure functions over
// values: the fill-quality board fetches the book and calls them.
#pragma once

#include "core/SessionEventLog.h"
#include "market/JournalRecords.h"

#include <QList>
#include <QMap>
#include <QString>

#include <limits>
#include <vector>

namespace quorvane {

// One top-of-book sample; usable only when bid > 0 and bid < ask.
struct BookTop {
    qint64 tMs = 0;
    double bid = 0;
    double ask = 0;
};

struct BookLevel {
    double price = 0;
    double size = 0;
};

// A recorded book: bids best (highest) first, asks best (lowest) first.
struct BookSnap {
    qint64 tMs = 0;
    std::vector<BookLevel> bids;
    std::vector<BookLevel> asks;
};

struct FillGrade {
    qint64 tradeId = 0;
    qint64 fillMs = 0;
    QString symbol;
    QString bookRoot; // empty: no book is recorded for the symbol
    int qty = 0;      // signed, above 0 a buy
    double price = 0;
    bool graded = false;
    double arrivalMid = 0;
    double spreadTicks = 0;
    double slipTicks = 0; // + = paid
    double slipCost = 0;  // whole fill, account currency, + = paid
    // Mid moves after the fill in ticks, + = went the trader's way; NaN without a sample.
    double after1s = std::numeric_limits<double>::quiet_NaN();
    double after5s = std::numeric_limits<double>::quiet_NaN();
    double after30s = std::numeric_limits<double>::quiet_NaN();
    double after60s = std::numeric_limits<double>::quiet_NaN();
    int nyHour = -1;
    double queueAhead = std::numeric_limits<double>::quiet_NaN();
    qint64 placeToFillMs = -1;
};

struct FillHourRow {
    int fills = 0;
    double cost = 0;
    double slipTicks = 0;
    double after60Sum = 0;
    int after60N = 0;
};

struct FillQuality {
    int fills = 0;
    int graded = 0;
    int noBook = 0;
    double costSum = 0;
    double slipTicksSum = 0;
    QMap<int, FillHourRow> byHour;
    QList<FillGrade> worst; // costliest first, at most 12
    int queueN = 0;
    double queueMedian = std::numeric_limits<double>::quiet_NaN();
};

// Trust a match only when found and exactly one candidate matched.
struct PlacementMatch {
    bool found = false;
    qint64 placedMs = 0;
    int candidates = 0;
};

// The recorded-book root of a traded symbol (a micro maps to its full-size book); empty when
// the service records no book for it.
QString fillBookRoot(const QString& symbol);
// `tops` sorted by time ascending.
FillGrade gradeFill(const TradeFill& fill, qint64 tradeId, const QString& symbol, const QString& bookRoot,
                    const std::vector<BookTop>& tops, double tickSize, double pointValue);
FillQuality summarizeFills(const QList<FillGrade>& grades);
// Whether a trade's fills are live fills the board grades (not practice, replay, the paper
// desk's own trades or theoretical fills).
bool fillQualityJudged(const RoundTripTrade& trade);
// "BUY 2 @ 5001.25": the side and limit price, one `symbol`'s market carries (crude's -12.50
// is one, a share's is not); market and stop orders do not parse. The outputs are written only
// on success.
bool parseLimitSubmit(const QString& detail, const QString& symbol, bool* isBuy, double* price);
// "move #7 -> 5000.50 (chart)": the new price, under the same rule.
bool parseModifyPrice(const QString& detail, const QString& symbol, double* price);
// `events` sorted by time ascending.
PlacementMatch matchPlacement(const TradeFill& fill, const QString& symbol, double tickSize,
                              const QList<SessionEvent>& events);
// The size resting ahead of a new limit order at `price`; NaN when the order would be
// marketable or the price lies beyond the recorded depth.
double queueAheadAt(bool isBuy, double price, const BookSnap& snap, double tickSize);

} // namespace quorvane
