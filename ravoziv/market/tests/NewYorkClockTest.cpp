// New York dates and wall-clock times in Qt's types, against the zone database around the
// daylight-saving changes and the edges of the day.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "market/NewYorkClock.h"
#include "market/SessionClock.h"

using namespace quorvane;

// Each wall time is turned into milliseconds and read back as date and time, so the cases leave
// out the hour skipped on 8 March (02:00 to 03:00) and the one repeated on 1 November (01:00 to
// 02:00), where a wall time has no single instant.
TEST(NewYorkClock, DatesTimesAndInstantsAgreeWithTheZoneDatabase) {
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    struct Case {
        QDate date;
        QTime time;
    };
    const Case cases[] = {
        {QDate(2026, 3, 7), QTime(23, 59)}, {QDate(2026, 3, 8), QTime(1, 59)}, {QDate(2026, 3, 8), QTime(3, 0)},
        {QDate(2026, 11, 1), QTime(0, 30)}, {QDate(2026, 11, 1), QTime(3, 0)}, {QDate(2026, 12, 31), QTime(19, 0)},
        {QDate(2027, 1, 1), QTime(0, 0)},   {QDate(2026, 7, 4), QTime(9, 30)}, {QDate(2026, 12, 16), QTime(14, 0)},
    };
    for (const Case& c : cases) {
        const QDateTime expected(c.date, c.time, zone);
        const int64_t ms = newYorkMs(c.date, c.time);
        EXPECT_EQ(ms, expected.toMSecsSinceEpoch()) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(newYorkDate(ms), c.date);
        EXPECT_EQ(newYorkClockTime(ms), c.time);
    }
    EXPECT_EQ(newYorkMs(QDate(2026, 7, 4), QTime(9, 30, 15, 250)) - newYorkMs(QDate(2026, 7, 4), QTime(9, 30)), 15250);
    // The clock time is cut to whole minutes: 09:29:59.999 must equal exactly 09:29.
    EXPECT_EQ(newYorkClockTime(newYorkMs(QDate(2026, 7, 4), QTime(9, 30)) - 1), QTime(9, 29))
        << "a millisecond before the minute still reads the minute before";
    // In New York this instant is 18:59:59.999 on 31 December; day arithmetic that rounds toward
    // zero instead of down would give 1 January 1970.
    EXPECT_EQ(newYorkDate(-1), QDate(1969, 12, 31)) << "an instant before the epoch keeps its own day";
}

TEST(NewYorkClock, AnInstantReadOnTheWallClockSummerAndWinter) {
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    const auto utcMs = [](int y, int mo, int d, int h, int mi, int s) -> int64_t {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch();
    };
    // The pairs sit one second apart across each change: 06:59:59 UTC on 8 March reads 01:59:59
    // and 07:00:00 reads 03:00:00; on 1 November 05:59:59 reads 01:59:59 and 06:00:00 reads
    // 01:00:00 again.
    for (int64_t ms :
         {utcMs(2026, 3, 8, 6, 59, 59), utcMs(2026, 3, 8, 7, 0, 0), utcMs(2026, 7, 14, 13, 30, 5),
          utcMs(2026, 11, 1, 5, 59, 59), utcMs(2026, 11, 1, 6, 0, 0), utcMs(2026, 12, 14, 14, 30, 0), int64_t(-1)}) {
        const QDateTime wall = newYorkDateTime(ms);
        const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, zone);
        // Both checks are needed: the instant alone would match in any zone, and the text alone
        // cannot tell the two passes through the repeated hour apart.
        EXPECT_EQ(wall.toMSecsSinceEpoch(), ms) << "the same instant";
        EXPECT_EQ(wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                  expected.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")))
            << ms;
    }
}

TEST(NewYorkClock, TheCashSessionOnTheWallClock) {
    EXPECT_EQ(regularOpenTime(), QTime(9, 30));
    EXPECT_EQ(regularCloseTime(), QTime(16, 0));
    // In UTC the session moves with New York's clock: an hour earlier in summer time.
    struct Case {
        QDate date;
        int openHourUtc;
    };
    for (const Case& c : {Case{QDate(2026, 3, 6), 14}, Case{QDate(2026, 3, 9), 13}, Case{QDate(2026, 7, 14), 13},
                          Case{QDate(2026, 10, 30), 13}, Case{QDate(2026, 11, 2), 14}, Case{QDate(2026, 12, 14), 14}}) {
        const CashSessionSpan s = regularSessionOn(c.date);
        EXPECT_EQ(s.openMs, QDateTime(c.date, QTime(c.openHourUtc, 30), QTimeZone::utc()).toMSecsSinceEpoch())
            << c.date.toString(Qt::ISODate).toStdString();
        // From 09:30 to 16:00 is 390 minutes, or 23400000 ms, on either side of a clock change.
        EXPECT_EQ(s.closeMs - s.openMs, int64_t(kRegularSessionMinutes) * 60000);
    }
    // The futures trade day that holds a Monday morning began on Sunday at the 18:00 reopen.
    const QTimeZone zone("America/New_York");
    const int64_t monday = QDateTime(QDate(2026, 12, 14), QTime(10, 0), zone).toMSecsSinceEpoch();
    EXPECT_EQ(futuresTradeDayStartMs(monday), QDateTime(QDate(2026, 12, 13), QTime(18, 0), zone).toMSecsSinceEpoch());
    // Hour by hour over both clock changes: the last 18:00 on New York's wall clock.
    int failures = 0;
    const int64_t from = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // A step of 61 minutes shifts the minute of the hour each time, so the samples also fall close
    // to 18:00 on both sides; five failures end the loop.
    for (int64_t ms = from; ms < from + 366LL * 86400000 && failures < 5; ms += 3600000 + 60000) {
        const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, zone);
        // Stepping back by calendar date, not by 24 hours, keeps the start at 18:00 across a
        // change: at 10:00 on 8 March it lies 15 hours back, not 16.
        const QDate openDay = wall.time().hour() >= 18 ? wall.date() : wall.date().addDays(-1);
        if (futuresTradeDayStartMs(ms) != QDateTime(openDay, QTime(18, 0), zone).toMSecsSinceEpoch()) {
            ++failures;
            ADD_FAILURE() << "trade day start at " << wall.toString(Qt::ISODate).toStdString();
        }
    }
}
