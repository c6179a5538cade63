// Wall-clock placement; see WallClockZone.h.
#include "market/WallClockZone.h"

#include "market/NewYorkClock.h"

#include <QDateTime>

namespace quorvane {

// Turns a zone id into a QTimeZone and a wall-clock reading into an instant; New York's id links
// the two, since zoneForId keeps it and wallClockMs chooses newYorkMs by it, not by the zone's
// offset.
QByteArray newYorkZoneId() { return QByteArrayLiteral("America/New_York"); }

QTimeZone zoneForId(const QString& id) {
    const QByteArray raw = id.trimmed().toUtf8();
    if (raw.isEmpty())
        return QTimeZone::systemTimeZone();
    if (raw == "UTC")
        return QTimeZone::utc();
    if (QTimeZone::isTimeZoneIdAvailable(raw))
        return QTimeZone(raw);
    // The fixed offset has no daylight saving, but wallClockMs passes this id to newYorkMs and
    // never reads it.
    if (raw == newYorkZoneId())
        return QTimeZone(raw, -5 * 3600, QStringLiteral("Eastern"), QStringLiteral("ET"));
    return QTimeZone::systemTimeZone();
}

qint64 wallClockMs(const QDate& date, const QTime& time, const QTimeZone& zone) {
    if (!date.isValid() || !time.isValid())
        return 0;
    if (zone.isValid() && zone.id() == newYorkZoneId())
        return newYorkMs(date, time);
    const QTimeZone z = zone.isValid() ? zone : QTimeZone::systemTimeZone();
    return QDateTime(date, time, z).toMSecsSinceEpoch();
}

} // namespace quorvane
