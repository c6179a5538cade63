// What a trader cannot reconstruct later, captured at a trip's entry and close: the market as
// it stood (book balance, next economic event, gamma walls and regime, the chart in view,
// the baskets) folded into compact JSON documents kept with the trip. The builders are pure:
// the window gathers the inputs, these decide what is written.
#pragma once

#include "data/FeedSummaries.h"
#include "market/GexLevel.h"
#include "market/GexRecords.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <limits>

namespace quorvane {

struct RoundTripTrade;

struct BasketLegFlow {
    QString symbol;
    double imbalance = 0;
};

struct CaptureEconEvent {
    QDateTime time;
    QString country;
    QString name;
    double importance = 0;
};

struct CaptureLevel {
    qint64 id = 0;
    int kind = 0;
    double price1 = 0;
    double price2 = 0;
    QString note;
};

struct CaptureInputs {
    qint64 nowMs = 0;
    bool hasChart = false;
    QString chartSymbol;
    QString chartTimeframe;
    QHash<QString, BookImbalanceSnap> books; // upper-cased symbol
    bool hasEconPanel = false;
    QList<CaptureEconEvent> econ;
    QString gexSymbol; // of the trip's symbol; empty when it has none
    QList<RavozivGexLevel> gexLevels;
    GexSummary gexSummary;
    QList<CaptureLevel> tripLevels;
    QList<CaptureLevel> chartLevels;
    bool hasMag7 = false;
    QList<BasketLegFlow> mag7;
    bool hasEurex = false;
    QList<BasketLegFlow> eurex;
};

struct FilmContext {
    double last = std::numeric_limits<double>::quiet_NaN();
    double bid = std::numeric_limits<double>::quiet_NaN();
    double ask = std::numeric_limits<double>::quiet_NaN();
};

// Last, bid and ask for a session event; a book older than 5 s gives no bid or ask.
FilmContext filmContextFor(const QString& symbol, bool hasLast, double last, bool hasBook,
                           const BookImbalanceSnap& book, qint64 nowMs);

QJsonObject blackBoxBasketJson(const QList<BasketLegFlow>& legs);
QJsonObject buildBlackBoxContext(const RoundTripTrade& trip, const CaptureInputs& in);
QJsonObject buildEntrySnapshot(const RoundTripTrade& trip, const CaptureInputs& in);

// SIM accounts, replays and trips without an account get neither snapshot nor black box.
bool tripGetsCapture(const QString& account);

// Half away from zero at three decimals.
double roundTo3(double v);

} // namespace quorvane
