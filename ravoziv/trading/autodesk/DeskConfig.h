// The automated desk's rule book: one instrument, its size and risk limits, and the ordered
// sessions whose legs trade the day's levels. Plain copyable values, read from and written to
// the JSON kept under "autodesk/rules" with every value range-checked on its own.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "market/SessionClock.h"

class QJsonObject;

namespace quorvane {

struct DeskLeg {
    QString id;
    QStringList levels;
    QString regime = QStringLiteral("any");
    double offsetPts = 1.0;
    double targetPts = 4.0;
    double stopPts = 12.0;
    double stopFracOfRange = 0.0;
    int maxTouches = 2;
    double retouchPts = 6.0;
    int fromMinute = kRegularOpenMinute;
    bool insideRange = false;
};

struct DeskSession {
    QString id;
    int from = kRegularOpenMinute;
    int to = 955;
    int armUntil = 955;
    QList<DeskLeg> legs;
};

struct DeskConfig {
    QString symbol = QStringLiteral("ES");
    int qty = 1;
    double tick = 0.25;
    double pointValue = 50.0;
    double dailyStopPts = -30.0;
    int maxTradesPerDay = 8;
    double armDistancePts = 1.0;
    double costPts = 0.0;
    QList<DeskSession> sessions;

    static DeskConfig defaults();
    int sessionIndex(const QString& id) const;
    QJsonObject toJson() const;
    static DeskConfig fromJson(const QJsonObject& object, bool* ok);
    QString costsText() const;
    QString describe() const;
};

namespace desk {

// "HH:MM" of a minute of the day (callers reduce clock values modulo 1440 first).
QString hhmm(int minutes);
// Signed points with two decimals: "+4.00", "+0.00", "-13.00".
QString pts(double x);
// Points as a plain number: 6, 0.5, 2.25, -30.
QString ptsWord(double x);
// Rounded to the tick, halves away from zero; unchanged for a tick of 0 or less.
double roundToTick(double price, double tick);

} // namespace desk

} // namespace quorvane
