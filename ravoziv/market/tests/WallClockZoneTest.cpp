// Wall clocks placed in named zones: New York by the exchange rule (gap and repeated hour
// included), fixed zones, and the machine's zone for what is not a zone.
#include <gtest/gtest.h>

#include "market/WallClockZone.h"

#include <QDateTime>

using namespace quorvane;

namespace {

qint64 utcMs(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

} // namespace

TEST(WallClockZone, PlacesWallClocksInTheirZone) {
    struct Case {
        const char* zone;
        QDate date;
        QTime time;
        qint64 expected;
    };
    const Case cases[] = {
        // Winter and summer in New York.
        {"America/New_York", {2024, 3, 5}, {14, 30}, utcMs(2024, 3, 5, 19, 30)},
        {"America/New_York", {2024, 7, 1}, {9, 30, 15, 250}, utcMs(2024, 7, 1, 13, 30, 15, 250)},
        // 02:30 does not exist on 10 March 2024: it lands half an hour after the change.
        {"America/New_York", {2024, 3, 10}, {2, 30}, utcMs(2024, 3, 10, 7, 30)},
        // 01:30 on 3 November 2024 happens twice: the standard-time reading.
        {"America/New_York", {2024, 11, 3}, {1, 30}, utcMs(2024, 11, 3, 6, 30)},
        {"UTC", {2024, 3, 5}, {14, 30}, utcMs(2024, 3, 5, 14, 30)},
        {"Asia/Tokyo", {2024, 3, 5}, {14, 30}, utcMs(2024, 3, 5, 5, 30)},
        {"Europe/London", {2024, 7, 1}, {12, 0}, utcMs(2024, 7, 1, 11, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wallClockMs(c.date, c.time, zoneForId(QString::fromLatin1(c.zone))), c.expected) << c.zone;
}

TEST(WallClockZone, WhatIsNotAZoneIsTheMachinesOwn) {
    const QDate date(2024, 3, 5);
    const QTime time(14, 30);
    const qint64 local = QDateTime(date, time, QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
    EXPECT_EQ(wallClockMs(date, time, zoneForId(QString())), local);
    EXPECT_EQ(wallClockMs(date, time, zoneForId(QStringLiteral("Not/AZone"))), local);
    EXPECT_EQ(wallClockMs(date, time, QTimeZone()), local);
    EXPECT_EQ(wallClockMs(QDate(), time, zoneForId(QStringLiteral("UTC"))), 0);
    EXPECT_EQ(zoneForId(QString::fromLatin1(newYorkZoneId())).id(), newYorkZoneId());
}
