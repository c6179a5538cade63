// The stand-in's event wires and calendars: small tables of made-up events, each stamped
// relative to the stand-in's clock (minutes ago, days ahead), so every panel shows a day that
// looks like today; and the options-expiration calendar computed from the exchange rules.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>

namespace quorvane::standin {

QByteArray haltsJson(int64_t nowMs);
QByteArray catalystsJson(int64_t nowMs);
QByteArray corpActionsFeedJson(int64_t nowMs);
QByteArray ipoPipelineJson(int64_t nowMs);
QByteArray fdaCatalystsJson(int64_t nowMs);
QByteArray trialSetbacksJson(int64_t nowMs);
// The screen of the last business day; closes are the simulated market's previous closes.
QByteArray intelScreenJson(int64_t nowMs, const QHash<QString, double>& previousCloses);
QByteArray earningsCalendarJson(int64_t nowMs);
// US releases from yesterday to nine days ahead (New York dates), named so that each of the
// calendar's release times of day shows.
QByteArray econCalendarJson(int64_t nowMs);
// "/api/calendar": today's releases of the same table, at their New York release times.
QByteArray todaysCalendarJson(int64_t nowMs);
QByteArray predictionMarketsJson(int64_t nowMs);
// The standard monthly ("quad" in March, June, September and December) and VIX expirations of
// the next six months, from the New York day of nowMs on.
QByteArray opexJson(int64_t nowMs);

} // namespace quorvane::standin
