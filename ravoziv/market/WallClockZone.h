// Wall-clock times read in a zone the trader names (the zone of a broker export, a zone picked
// in a dialog). New York goes through the exchange-time rule, so it reads the same on every
// machine whether or not the zone database knows it; other zones come from the database, and
// an empty or unknown id is the machine's own zone.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>

namespace quorvane {

// "America/New_York": the id written once, beside the rule that reads it.
QByteArray newYorkZoneId();

// The zone of an id: "UTC" is UTC, an empty or unknown id the machine's zone. New York keeps
// its id even where the zone database lacks it, so wallClockMs still finds the rule.
QTimeZone zoneForId(const QString& id);

// The instant (ms since the epoch) at which a wall clock in `zone` shows that date and time.
// An invalid zone is the machine's own. A time in a spring-forward gap lands as far after the
// change as it lies after the skipped hour's start; the repeated autumn hour is read as its
// standard-time (second) reading for New York and as the zone database resolves it otherwise.
qint64 wallClockMs(const QDate& date, const QTime& time, const QTimeZone& zone);

} // namespace quorvane
