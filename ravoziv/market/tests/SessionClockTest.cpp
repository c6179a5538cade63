// New York offset, futures weekend close and trading phases, across DST changes and holidays.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"

using namespace quorvane;

namespace {
// Turns a UTC civil time into epoch seconds. The seconds field exists for the rows that need the
// last second before a change, such as 06:59:59; elsewhere it stays zero.
int64_t utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch();
}
// Reads the fields as New York wall time through Qt's zone database, so expected instants do not
// depend on the clock under test. No call in this file passes a time that a clock change skips or
// repeats, so each one names a single instant.
int64_t ny(int y, int mo, int d, int h, int mi) {
    static const QTimeZone zone("America/New_York");
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone).toSecsSinceEpoch();
}
// A stand-alone calendar with one holiday, Wednesday 16 December 2026. It has the signature
// sessionPhaseAt takes for its calendar, so holiday handling can be tested apart from the real
// calendar's dates.
bool wednesdayHoliday(int y, int m, int d) { return y == 2026 && m == 12 && d == 16; }
} // namespace

// Pins each change by the last second before it and the first second after. Clocks move at 02:00
// local time, which is 07:00 UTC in spring (still UTC-5) and 06:00 UTC in autumn (still UTC-4).
TEST(SessionClock, EasternOffsetAroundDaylightSavingChanges) {
    struct Case {
        int64_t t;
        int32_t offset;
    };
    const Case cases[] = {
        {utc(2026, 3, 8, 6, 59, 59), -18000},  {utc(2026, 3, 8, 7, 0, 0), -14400},
        {utc(2026, 11, 1, 5, 59, 59), -14400}, {utc(2026, 11, 1, 6, 0, 0), -18000},
        {utc(2027, 3, 14, 6, 59, 59), -18000}, {utc(2027, 3, 14, 7, 0, 0), -14400},
        {utc(2027, 11, 7, 5, 59, 59), -14400}, {utc(2027, 11, 7, 6, 0, 0), -18000},
        {utc(2026, 1, 1, 0, 0, 0), -18000},    {utc(2026, 7, 4, 12, 0, 0), -14400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(easternOffsetSec(c.t), c.offset) << c.t;
}

// The step of three hours and 17 seconds drifts through the hour, so the roughly 58,000 samples do
// not all sit on round times. ASSERT ends the test at the first mismatch, since one wrong rule
// would otherwise fail for months of samples.
TEST(SessionClock, AgreesWithTheTimeZoneDatabaseOverSeveralYears) {
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    for (int64_t t = utc(2015, 1, 1, 0, 0); t < utc(2035, 1, 1, 0, 0); t += 3 * 3600 + 17)
        ASSERT_EQ(easternOffsetSec(t), zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()))) << t;
}

TEST(SessionClock, WeekendCloseAndPhases) {
    // December 2026: Friday 11th, Sunday 13th, Monday 14th, Tuesday 15th, Wednesday 16th.
    struct Case {
        const char* what;
        int64_t t;
        bool weekend;
        // Phase with the futures flag set: 2 from 09:30, 3 from 16:00 until the 17:00 break, 4 in
        // the remaining trading hours, and 0 in the break and over the weekend.
        int futures;
        // Phase with the flag clear: 1 from 04:00, 2 from 09:30, 3 from 16:00 up to 20:00, and 0
        // at night and on weekends.
        int stocks;
    };
    // Rows sit on both sides of an edge where they can. On Friday at 17:00 the futures drop to 0
    // while stocks stay in phase 3, so the weekend close must not leak into the stock phase.
    // Monday 17:30 is 0 for futures with the weekend flag false, because only the daily break
    // applies.
    const Case cases[] = {
        {"Fri 16:59", ny(2026, 12, 11, 16, 59), false, 3, 3},
        {"Fri 17:00", ny(2026, 12, 11, 17, 0), true, 0, 3},
        {"Sat 12:00", ny(2026, 12, 12, 12, 0), true, 0, 0},
        {"Sun 12:00", ny(2026, 12, 13, 12, 0), true, 0, 0},
        {"Sun 18:00", ny(2026, 12, 13, 18, 0), false, 4, 0},
        {"Mon 17:30", ny(2026, 12, 14, 17, 30), false, 0, 3},
        {"Tue 09:29", ny(2026, 12, 15, 9, 29), false, 4, 1},
        {"Tue 09:30", ny(2026, 12, 15, 9, 30), false, 2, 2},
        {"Tue 03:59", ny(2026, 12, 15, 3, 59), false, 4, 0},
        {"Tue 04:00", ny(2026, 12, 15, 4, 0), false, 4, 1},
        {"Tue 16:00", ny(2026, 12, 15, 16, 0), false, 3, 3},
        {"Tue 20:00", ny(2026, 12, 15, 20, 0), false, 4, 0},
        {"Jul Tue 10:00 (DST)", ny(2026, 7, 14, 10, 0), false, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isWeekendClose(c.t), c.weekend) << c.what;
        // A null calendar means no date counts as a holiday, which leaves the weekday and the
        // minute to decide the phase.
        EXPECT_EQ(sessionPhaseAt(c.t, true, nullptr), c.futures) << c.what;
        EXPECT_EQ(sessionPhaseAt(c.t, false, nullptr), c.stocks) << c.what;
    }
}

TEST(SessionClock, HolidayTest) {
    // One instant serves four calls, so a difference in phase can come only from the calendar or
    // the futures flag. The holiday takes stocks from 2 to 0 but futures from 2 to 4, not to
    // closed.
    const int64_t wed10 = ny(2026, 12, 16, 10, 0);
    EXPECT_EQ(sessionPhaseAt(wed10, false, wednesdayHoliday), 0);
    EXPECT_EQ(sessionPhaseAt(wed10, true, wednesdayHoliday), 4);
    EXPECT_EQ(sessionPhaseAt(wed10, false, nullptr), 2);
    EXPECT_EQ(sessionPhaseAt(wed10, true, nullptr), 2);
    // The break has to be tested before the holiday. In the other order this call would return 4,
    // the phase futures get on a holiday.
    EXPECT_EQ(sessionPhaseAt(ny(2026, 12, 16, 17, 30), true, wednesdayHoliday), 0) << "the daily break stays closed";
    // Good Friday 2026 through the real calendar.
    EXPECT_EQ(sessionPhaseAt(ny(2026, 4, 3, 11, 0), false, isUsMarketHoliday), 0);
    // The real calendar must give the same split as the stub above: stocks closed, futures in
    // phase 4.
    EXPECT_EQ(sessionPhaseAt(ny(2026, 4, 3, 11, 0), true, isUsMarketHoliday), 4);
}

// Every exchange-time rule left in the application, hour by hour against the zone database:
// the New York and Chicago offsets, the New York wall clock, the futures trade day and the
// futures close as Chicago's own wall clock states it.
TEST(SessionClock, EveryRuleAgreesWithTheZoneDatabaseHourly) {
    const QTimeZone newYork("America/New_York");
    const QTimeZone chicago("America/Chicago");
    ASSERT_TRUE(newYork.isValid() && chicago.isValid());
    // The cap on failures is part of the loop condition. A wrong rule could fail on a large share
    // of the nearly 300,000 hourly samples, and five messages are enough to locate it.
    int failures = 0;
    for (int64_t t = utc(2007, 1, 1, 0, 0); t < utc(2041, 1, 1, 0, 0) && failures < 5; t += 3600) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc());
        // This local hides the file's ny() helper for the rest of the loop body, so instants here
        // have to come from t.
        const QDateTime ny = at.toTimeZone(newYork);
        const QDateTime ct = at.toTimeZone(chicago);
        const NewYorkTime wall = newYorkTime(t);
        // The chrono date parts convert only explicitly, and month and day go through unsigned
        // first. Rebuilding the date as a QDate lets it be compared directly with Qt's.
        const QDate wallDate(static_cast<int>(wall.date.year()), static_cast<int>(unsigned(wall.date.month())),
                             static_cast<int>(unsigned(wall.date.day())));
        const std::chrono::year_month_day tradeDay = futuresTradeDay(t);
        // The trade day rolls at 18:00 New York, so Sunday 18:00 already belongs to Monday. The
        // roll looks at the date alone and skips no weekend: Friday 18:00 gives Saturday.
        const QDate expectedTradeDay = ny.time().hour() >= 18 ? ny.date().addDays(1) : ny.date();
        const int dow = ct.date().dayOfWeek(); // 1 Monday .. 7 Sunday
        const int hour = ct.time().hour();
        // Chicago runs an hour behind New York, so New York's 17:00 break is hour 16 here and the
        // Sunday reopen is 17:00. Around a clock change the two zones are briefly not one hour
        // apart, but that falls early on a Sunday, when the market is closed under either clock.
        const bool chicagoClosed = dow == 6 || (dow == 5 && hour >= 16) || (dow == 7 && hour < 17) || hour == 16;

        // Sunday is 7 in Qt and 0 in c_encoding(), hence the modulo 7; Monday to Saturday agree
        // already. The futures check passes no calendar because chicagoClosed knows nothing of
        // holidays.
        const bool ok = easternOffsetSec(t) == ny.offsetFromUtc() && centralOffsetSec(t) == ct.offsetFromUtc() &&
                        wallDate == ny.date() && wall.weekday.c_encoding() == unsigned(ny.date().dayOfWeek() % 7) &&
                        wall.minute == ny.time().hour() * 60 + ny.time().minute() &&
                        QDate(static_cast<int>(tradeDay.year()), static_cast<int>(unsigned(tradeDay.month())),
                              static_cast<int>(unsigned(tradeDay.day()))) == expectedTradeDay &&
                        isFuturesMarketClosed(t, nullptr) == chicagoClosed;
        if (!ok) {
            ++failures;
            // ADD_FAILURE does not stop the test, so the sweep runs on and can show whether a
            // disagreement is a single hour or a pattern.
            ADD_FAILURE() << "disagreement at " << at.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(SessionClock, FuturesCloseAddsHolidaysToTheWeekendAndTheDailyBreak) {
    struct Case {
        const char* what;
        int64_t t;
        // True only in the hour from 17:00 up to 18:00. Saturday noon is closed without being a
        // break, so the two answers must stay separate.
        bool breakTime;
        // Expected with a null calendar, where only the weekend and the daily break close the
        // market.
        bool closed;
        // Expected with the US calendar. It can only add closures: a row that is closed without
        // the calendar is also closed with it.
        bool closedOnHolidays;
    };
    // On a half day the close lasts into the evening: Christmas Eve at 20:00 is past the usual
    // 18:00 reopen and still closed. Christmas at 10:00 counts as closed here, while HolidayTest
    // expects phase 4 for futures on a holiday, so isFuturesMarketClosed and sessionPhaseAt cannot
    // replace each other.
    const Case cases[] = {
        {"Wed 10:00", ny(2026, 12, 16, 10, 0), false, false, false},
        {"Wed 17:00", ny(2026, 12, 16, 17, 0), true, true, true},
        {"Wed 17:59", ny(2026, 12, 16, 17, 59), true, true, true},
        {"Wed 18:00", ny(2026, 12, 16, 18, 0), false, false, false},
        {"Christmas 10:00", ny(2026, 12, 25, 10, 0), false, false, true},
        // Half days: the futures halt at 13:15 and do not reopen that evening.
        {"Black Friday 13:14", ny(2026, 11, 27, 13, 14), false, false, false},
        {"Black Friday 13:15", ny(2026, 11, 27, 13, 15), false, false, true},
        {"Christmas Eve 10:00", ny(2026, 12, 24, 10, 0), false, false, false},
        {"Christmas Eve 20:00", ny(2026, 12, 24, 20, 0), false, false, true},
        {"3 July 2025 14:00", ny(2025, 7, 3, 14, 0), false, false, true},
        {"2 July 2025 14:00", ny(2025, 7, 2, 14, 0), false, false, false},
        {"Sat 12:00", ny(2026, 12, 19, 12, 0), false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDailyBreak(c.t), c.breakTime) << c.what;
        EXPECT_EQ(isFuturesMarketClosed(c.t, nullptr), c.closed) << c.what;
        EXPECT_EQ(isFuturesMarketClosed(c.t, isUsMarketHoliday), c.closedOnHolidays) << c.what;
    }
}

TEST(SessionClock, WallClockFormsAnswerAsTheInstantFormsHourly) {
    // Callers holding a New York weekday and minute (a narrator's clock, a status line's tick)
    // ask the same rules; a clock without a date is never a holiday.
    int failures = 0;
    // Half-hour steps are needed because the cash open at 09:30 is not on a full hour.
    for (int64_t t = utc(2025, 1, 1, 0, 0); t < utc(2028, 1, 1, 0, 0) && failures < 5; t += 1800) {
        const NewYorkTime wall = newYorkTime(t);
        // Keeps the weekday and minute but leaves the date value-initialised, which is no real
        // calendar date.
        const NewYorkTime undated{{}, wall.weekday, wall.minute};
        // The undated clock is given the real calendar and still has to match the instant form
        // with a null one. A missing date must therefore switch holidays off and not be looked up
        // as some day. The last comparison ties the two overloads of isUsMarketHoliday together.
        bool ok = isWeekendClose(wall) == isWeekendClose(t) && isDailyBreak(wall) == isDailyBreak(t) &&
                  isWeekendClose(undated) == isWeekendClose(t) &&
                  sessionPhaseAt(undated, false, isUsMarketHoliday) == sessionPhaseAt(t, false, nullptr) &&
                  sessionPhaseAt(undated, true, isUsMarketHoliday) == sessionPhaseAt(t, true, nullptr) &&
                  isUsMarketHoliday(wall.date) == isUsMarketHoliday(static_cast<int>(wall.date.year()),
                                                                    static_cast<int>(unsigned(wall.date.month())),
                                                                    static_cast<int>(unsigned(wall.date.day())));
        // With its date kept, the wall clock must honour the calendar just as the instant does,
        // for stocks and for futures.
        for (bool futures : {false, true})
            ok =
                ok && sessionPhaseAt(wall, futures, isUsMarketHoliday) == sessionPhaseAt(t, futures, isUsMarketHoliday);
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "disagreement at " << t;
        }
    }
    EXPECT_FALSE(isUsMarketHoliday(std::chrono::year_month_day{}));
    // Paired with the empty date above, this shows that the date overload does find holidays; an
    // overload that always said no would pass the first check alone.
    EXPECT_TRUE(isUsMarketHoliday(std::chrono::year{2026} / 12 / 25));
}

TEST(SessionClock, NewYorkInstantsAgreeWithTheZoneDatabase) {
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    int failures = 0;
    // Five days and a seven-day week share no factor, so the sweep passes through every weekday,
    // including the Sundays on which clocks change. The cap is tested between days, so one bad day
    // can still report all its minutes.
    for (QDate d(2007, 1, 1); d < QDate(2036, 1, 1) && failures < 5; d = d.addDays(5)) {
        const std::chrono::year_month_day date{std::chrono::year{d.year()}, std::chrono::month{unsigned(d.month())},
                                               std::chrono::day{unsigned(d.day())}};
        // Minutes chosen for their edges: 90 is 01:30, repeated in autumn; 179 is 02:59, skipped
        // in spring; 180 is 03:00, the first minute after the gap. 570 and 959 are the first and
        // last minutes of the cash session, and 1080 is the 18:00 reopen.
        for (int minute : {0, 90, 179, 180, 570, 959, 1080, 1439}) {
            const QDateTime expected(d, QTime(minute / 60, minute % 60), zone);
            const int64_t at = newYorkInstant(date, minute);
            const NewYorkTime back = newYorkTime(at);
            // A minute the spring change skips reads back an hour later, as it does in the database.
            const bool exists = expected.isValid();
            // The instant must match Qt's for every minute, but the way back through newYorkTime
            // is required only where the wall time exists. A skipped minute cannot return as
            // itself.
            if (at != expected.toSecsSinceEpoch() || (exists && (back.date != date || back.minute != minute))) {
                ++failures;
                ADD_FAILURE() << d.toString(Qt::ISODate).toStdString() << " minute " << minute;
            }
        }
    }
    // The hour the spring change skips is read with standard time's offset, landing after the change.
    EXPECT_EQ(newYorkInstant(std::chrono::year{2026} / 3 / 8, 150), utc(2026, 3, 8, 7, 30));
    // The autumn's repeated hour is read on standard time.
    EXPECT_EQ(newYorkInstant(std::chrono::year{2026} / 11 / 1, 90), utc(2026, 11, 1, 6, 30));
    // Checks that Qt settles the repeated 01:30 the same way as the literal above. Standard time
    // puts it at 06:30 UTC; daylight time would have put it at 05:30.
    EXPECT_EQ(newYorkInstant(std::chrono::year{2026} / 11 / 1, 90),
              QDateTime(QDate(2026, 11, 1), QTime(1, 30), zone).toSecsSinceEpoch());
}

// A day here is a step on the calendar and not 86400 seconds. Code that added a fixed day would
// land an hour off the wall time whenever a clock change lies between.
TEST(SessionClock, DaysLaterKeepTheWallClockAcrossTheClockChange) {
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    struct Case {
        const char* what;
        int64_t from;
        int days;
        // Hours that really pass between the two instants, 23 or 25 on a day when the clocks
        // change.
        int64_t hours;
    };
    // The week from 2 March 09:30 EST to 9 March 09:30 EDT has the same wall time at both ends but
    // lasts 167 hours, because the change on the 8th takes one out.
    const Case cases[] = {
        {"the spring day", ny(2026, 3, 8, 0, 0), 1, 23},
        {"the autumn day", ny(2026, 11, 1, 0, 0), 1, 25},
        {"a summer day", ny(2026, 7, 14, 9, 30), 1, 24},
        {"the week over the spring change", ny(2026, 3, 2, 9, 30), 7, 7 * 24 - 1},
        {"a winter week", ny(2026, 12, 7, 18, 0), 7, 7 * 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(newYorkDaysLater(c.from, c.days) - c.from, c.hours * 3600) << c.what;
    // ny() has no seconds, so 42 are added to the instant. The start is 10:15:42 on the day before
    // the change, and the result must be 10:15:42 on the 8th, 23 hours later.
    EXPECT_EQ(newYorkDaysLater(ny(2026, 3, 7, 10, 15) + 42, 1) - ny(2026, 3, 8, 10, 15), 42)
        << "the seconds ride along";
    int failures = 0;
    // Seven hours and a minute per step moves the samples through both the hours and the minutes
    // of the day.
    for (int64_t t = utc(2025, 1, 1, 0, 0); t < utc(2028, 1, 1, 0, 0) && failures < 5; t += 7 * 3600 + 60) {
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toTimeZone(zone);
        // The expected instant is built from tomorrow's date and today's time. The check that
        // follows wants both a valid result and an unchanged time, which leaves out a skipped time
        // whether Qt marks it invalid or shifts it.
        const QDateTime next(wall.date().addDays(1), wall.time(), zone);
        // A wall time the spring change skips has no instant to compare with.
        if (next.isValid() && next.time() == wall.time() && newYorkDaysLater(t, 1) != next.toSecsSinceEpoch()) {
            ++failures;
            ADD_FAILURE() << "a day after " << wall.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(SessionClock, DayPartsHourlyAgainstTheZoneDatabase) {
    // The start-up greeting's day part: the futures weekend first, then a US market holiday,
    // then the cash session's phase, read on the zone database's New York clock. The cash
    // session trades exactly in the regular day part, summer and winter.
    const QTimeZone zone("America/New_York");
    ASSERT_TRUE(zone.isValid());
    int failures = 0;
    for (int64_t t = utc(2025, 1, 1, 0, 0); t < utc(2028, 1, 1, 0, 0) && failures < 5; t += 1800) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toTimeZone(zone);
        const int dow = at.date().dayOfWeek();
        const int m = at.time().hour() * 60 + at.time().minute();
        // A half day closes the cash session at 13:00: the Friday after the fourth Thursday of
        // November, and 3 July and 24 December from Monday to Thursday.
        const QDate day = at.date();
        // The fourth Thursday falls on the 22nd to the 28th, so the Friday after it is the 23rd to
        // the 29th. In 2026 that is 27 November. Friday 3 July 2026 fails the Thursday limit and
        // is no half day.
        const bool halfDay = (day.month() == 11 && dow == 5 && day.day() >= 23 && day.day() <= 29) ||
                             (day.month() == 7 && day.day() == 3 && dow <= 4) ||
                             (day.month() == 12 && day.day() == 24 && dow <= 4);
        const int close = halfDay ? 13 * 60 : 16 * 60;
        // What no branch claims stays closed: weekday nights before 04:00 and from 20:00, and
        // Sunday from 18:00.
        SessionPhase expected = PhaseClosed;
        // The order of the branches is the rule being tested. Christmas 2026 is a Friday, so at
        // 10:00 it is a holiday but from 17:00 it is the weekend. With the holiday tested first,
        // that evening would differ.
        if (dow == 6 || (dow == 7 && m < 18 * 60) || (dow == 5 && m >= 17 * 60))
            expected = PhaseWeekend;
        else if (isUsMarketHoliday(at.date().year(), at.date().month(), at.date().day()))
            expected = PhaseHoliday;
        else if (dow <= 5 && m >= 4 * 60 && m < 9 * 60 + 30)
            expected = PhasePreMarket;
        else if (dow <= 5 && m >= 9 * 60 + 30 && m < close)
            expected = PhaseRegular;
        else if (dow <= 5 && m >= close && m < 20 * 60)
            expected = PhaseAfterHours;
        // isCashSessionAt must be true exactly when the day part is regular, both from the instant
        // and from the dated wall clock.
        if (usDayPartAt(t) != expected || isCashSessionAt(t) != (expected == PhaseRegular) ||
            isCashSessionAt(newYorkTime(t)) != (expected == PhaseRegular)) {
            ++failures;
            ADD_FAILURE() << "day part at " << at.toString(Qt::ISODate).toStdString();
        }
    }
    EXPECT_EQ(usDayPartAt(ny(2026, 12, 25, 10, 0)), PhaseHoliday);
    // The day after Thanksgiving: open at 12:59, after-hours from 13:00 with the calendar; a caller
    // without one keeps the plain weekday.
    EXPECT_EQ(sessionPhaseAt(ny(2026, 11, 27, 12, 59), false, isUsMarketHoliday), PhaseRegular);
    EXPECT_EQ(sessionPhaseAt(ny(2026, 11, 27, 13, 0), false, isUsMarketHoliday), PhaseAfterHours);
    // The early close comes from the calendar argument, so without it 14:00 is still the regular
    // session.
    EXPECT_EQ(sessionPhaseAt(ny(2026, 11, 27, 14, 0), false, nullptr), PhaseRegular);
    // This form takes the date, the weekday (5 is Friday), the hour and the minute. It is given no
    // calendar and must still apply the 13:00 close.
    EXPECT_EQ(usEquityPhase(2026, 11, 27, 5, 14, 0), PhaseAfterHours);
    EXPECT_EQ(usEquityPhase(2026, 11, 27, 5, 12, 0), PhaseRegular);
    EXPECT_FALSE(isCashSessionAt(ny(2026, 12, 24, 14, 0))) << "Christmas Eve on a Thursday closes at 13:00";
    EXPECT_EQ(usDayPartAt(ny(2026, 12, 13, 19, 0)), PhaseClosed); // Sunday's reopen
    EXPECT_FALSE(isCashSessionAt(ny(2026, 12, 25, 10, 0))) << "a holiday weekday has no cash session";
    // Without a date neither a holiday nor a half day can apply, so weekday and minute alone
    // decide, and the opening minute itself counts as open.
    EXPECT_TRUE(isCashSessionAt(NewYorkTime{{}, std::chrono::Wednesday, kRegularOpenMinute}))
        << "a wall clock without a date is no holiday";
}

TEST(SessionClock, TheCashSessionOnAWallClockAndAcrossTheClockChange) {
    using namespace std::chrono;
    // A narrator's or a replay's wall clock: a weekday from 09:30 up to 16:00.
    struct WallCase {
        weekday day;
        int minute;
        bool cash;
    };
    // The session includes its first minute and excludes its last: 570 (09:30) and 959 (15:59) are
    // in, 560 (09:20) and 960 (16:00) are out. The weekend rows use 600, a minute that would be in
    // on a weekday.
    const WallCase walls[] = {{Wednesday, 600, true}, {Saturday, 600, false}, {Tuesday, 560, false},
                              {Tuesday, 960, false},  {Monday, 570, true},    {Friday, 959, true},
                              {Sunday, 600, false}};
    for (const WallCase& c : walls)
        EXPECT_EQ(isCashSessionAt(NewYorkTime{{}, c.day, c.minute}), c.cash) << c.day.c_encoding() << " " << c.minute;
    // Instants: 13:30 UTC opens the session in summer time and is an hour early in winter; a
    // weekday holiday has none.
    struct InstantCase {
        const char* what;
        int64_t t;
        bool cash;
    };
    // New York changed its clocks on 10 March 2024. The same 13:30 UTC is therefore 08:30 on
    // Friday the 8th and 09:30 on Monday the 11th, so a session stored as fixed UTC hours would
    // fail one of the rows.
    const InstantCase instants[] = {
        {"Fri 2024-03-08 13:30 UTC (08:30 EST)", utc(2024, 3, 8, 13, 30), false},
        {"Fri 2024-03-08 14:30 UTC (09:30 EST)", utc(2024, 3, 8, 14, 30), true},
        {"Mon 2024-03-11 13:30 UTC (09:30 EDT)", utc(2024, 3, 11, 13, 30), true},
        {"Mon 2024-03-11 20:00 UTC (16:00 EDT)", utc(2024, 3, 11, 20, 0), false},
        {"Mon 2024-11-04 20:30 UTC (15:30 EST)", utc(2024, 11, 4, 20, 30), true},
        {"Christmas 2026, a Friday, 10:00", ny(2026, 12, 25, 10, 0), false},
        {"Good Friday 2026 10:00", ny(2026, 4, 3, 10, 0), false},
        {"Mon 2026-12-28 10:00", ny(2026, 12, 28, 10, 0), true},
    };
    for (const InstantCase& c : instants) {
        EXPECT_EQ(isCashSessionAt(c.t), c.cash) << c.what;
        // newYorkTime keeps the date, so the holiday rows must stay false in this form too.
        EXPECT_EQ(isCashSessionAt(newYorkTime(c.t)), c.cash) << c.what;
    }
}

TEST(SessionClock, DayNumbersAndTheCashSessionMinutes) {
    const QTimeZone zone("America/New_York");
    int failures = 0;
    for (int64_t t = utc(2025, 1, 1, 0, 0); t < utc(2028, 1, 1, 0, 0) && failures < 5; t += 3 * 3600 + 7) {
        const QDate nyDate = QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toTimeZone(zone).date();
        const int64_t day = newYorkDayNumber(t);
        // The number counts days from 1 January 1970 to the New York date, not the UTC one. The
        // first sample, midnight UTC on 1 January 2025, is still 31 December in New York and must
        // give 20088, not 20089. The second half feeds that number back to newYorkInstant and
        // expects 09:30 on the same date.
        const bool ok =
            day == QDate(1970, 1, 1).daysTo(nyDate) &&
            newYorkInstant(day, kRegularOpenMinute) == QDateTime(nyDate, QTime(9, 30), zone).toSecsSinceEpoch();
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "day number at " << t;
        }
    }
    EXPECT_FALSE(isRegularSessionMinute(kRegularOpenMinute - 1));
    EXPECT_TRUE(isRegularSessionMinute(kRegularOpenMinute));
    EXPECT_TRUE(isRegularSessionMinute(kRegularCloseMinute - 1));
    EXPECT_FALSE(isRegularSessionMinute(kRegularCloseMinute));
}

TEST(SessionClock, StaleMarksReadTheWeekdayOfStandardTime) {
    struct Case {
        const char* what;
        // Milliseconds, unlike the seconds used by the other tests here, which is why the rows
        // multiply by 1000.
        int64_t ms;
        bool weekend;
    };
    // Saturday 12 December 2026 begins at 05:00 UTC on this clock, Monday the 14th likewise.
    const Case cases[] = {
        {"Fri 23:59 UTC-5", utc(2026, 12, 12, 4, 59, 59) * 1000, false},
        {"Sat 00:00 UTC-5", utc(2026, 12, 12, 5, 0) * 1000, true},
        {"Sun 23:59 UTC-5", utc(2026, 12, 14, 4, 59, 59) * 1000, true},
        {"Mon 00:00 UTC-5", utc(2026, 12, 14, 5, 0) * 1000, false},
        // In summer too the shift stays five hours, not New York's four.
        {"Sat 00:30 UTC-4, Fri on the mark's clock", utc(2026, 7, 11, 4, 30) * 1000, false},
        {"before the epoch", -1000, false},
    };
    // The last row is one second before the epoch, a Wednesday evening at UTC-5, so a negative
    // input must still resolve to a weekday. In the July row 04:30 UTC is 23:30 on Friday at
    // UTC-5, although New York already reads Saturday.
    for (const Case& c : cases)
        EXPECT_EQ(isStandardTimeWeekend(c.ms), c.weekend) << c.what;
}

TEST(SessionClock, ForeignOpensFollowTheirOwnClocksDailyAgainstTheZoneDatabase) {
    const QTimeZone newYork("America/New_York");
    const struct {
        const char* zone;
        QTime open;
        int daysAfter; // the exchange's date of the open, from the New York date
        // Takes the New York date and returns the minute of that day, on New York's clock, at
        // which the exchange opens. London and Berlin share one function because 08:00 in London
        // and 09:00 in Berlin are the same instant all year.
        int (*minuteOn)(std::chrono::year_month_day);
    } opens[] = {
        {"Europe/London", QTime(8, 0), 0, londonOpenNewYorkMinute},
        {"Europe/Berlin", QTime(9, 0), 0, londonOpenNewYorkMinute},
        {"Asia/Tokyo", QTime(9, 0), 1, tokyoOpenNewYorkMinute},
        {"Asia/Hong_Kong", QTime(9, 30), 1, hongKongOpenNewYorkMinute},
    };
    // Shared by the four zones, so five failures in one of them also end the sweep for those after
    // it.
    int failures = 0;
    for (const auto& o : opens) {
        const QTimeZone zone(o.zone);
        ASSERT_TRUE(zone.isValid()) << o.zone;
        for (QDate d(2015, 1, 1); d < QDate(2035, 1, 1) && failures < 5; d = d.addDays(1)) {
            const std::chrono::year_month_day date{std::chrono::year{d.year()}, std::chrono::month{unsigned(d.month())},
                                                   std::chrono::day{unsigned(d.day())}};
            // Builds the open on the exchange's own clock and date. Tokyo's 09:00 belongs to the
            // next date there, which is 19:00 or 20:00 of day d in New York.
            const QDateTime there(d.addDays(o.daysAfter), o.open, zone);
            const QDateTime here = there.toTimeZone(newYork);
            const int expected = here.time().hour() * 60 + here.time().minute();
            // The date check guards the table as well: a wrong daysAfter would put the open on
            // another New York day while the minute could still agree.
            if (here.date() != d || o.minuteOn(date) != expected) {
                ++failures;
                ADD_FAILURE() << o.zone << " " << d.toString(Qt::ISODate).toStdString() << ": " << o.minuteOn(date)
                              << " for " << expected;
            }
        }
    }
}

TEST(SessionClock, ForeignOpensAcrossTheWeeksTheTwoClocksDisagree) {
    using namespace std::chrono;
    // In 2027 New York changes on 14 March and 7 November, Europe on 28 March and 31 October. In
    // the weeks between, London is four hours ahead instead of five, so its open moves from 180
    // (03:00) to 240 (04:00).
    const struct {
        year_month_day date;
        int london, tokyo, hongKong;
        const char* when;
    } days[] = {
        {year{2027} / January / 4, 180, 1140, 1230, "winter: Tokyo opens at 19:00 New York"},
        {year{2027} / March / 12, 180, 1140, 1230, "the Friday before New York's change"},
        {year{2027} / March / 15, 240, 1200, 1290, "New York has changed, London not yet"},
        {year{2027} / March / 26, 240, 1200, 1290, "the last Friday of the gap"},
        {year{2027} / March / 29, 180, 1200, 1290, "both on summer time"},
        {year{2027} / October / 29, 180, 1200, 1290, "the Friday before Europe's change"},
        {year{2027} / November / 1, 240, 1200, 1290, "Europe has changed back, New York not yet"},
        {year{2027} / November / 8, 180, 1140, 1230, "both on winter time"},
    };
    for (const auto& d : days) {
        EXPECT_EQ(londonOpenNewYorkMinute(d.date), d.london) << d.when;
        // Tokyo and Hong Kong keep one offset all year, so their minutes move only with New York:
        // 1140 to 1200 and 1230 to 1290.
        EXPECT_EQ(tokyoOpenNewYorkMinute(d.date), d.tokyo) << d.when;
        EXPECT_EQ(hongKongOpenNewYorkMinute(d.date), d.hongKong) << d.when;
    }
}
