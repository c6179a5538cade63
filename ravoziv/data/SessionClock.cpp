// Pure calendar arithmetic on the proleptic Gregorian calendar (days from civil dates).
#include "data/SessionClock.h"

#include "core/DisplayClock.h"

namespace quorvane {
namespace {

// Turns a UTC instant into New York wall time and reads the weekend close and the session phase
// from it. The instant is shifted by the display clock's offset, then split into a day number,
// which gives date and weekday, and a minute of the day, which the phase windows compare. Division
// rounds down so that instants before 1970 land on the right day: second -1 is in day -1, not day
// 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Civil {
    int64_t year;
    unsigned month, day;
};

// Counts years from 1 March, so a leap day falls at the end and January and February need the year
// raised by one. Day 0 gives era 4, yoe 369, month 1, and so 1600 + 369 + 1 = 1970.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Day 0 was a Thursday, hence the 4; a negative remainder is lifted back into 0 to 6.
int weekdayOfDays(int64_t days) { // 0 = Sunday
    const int64_t w = (days + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

struct NyTime {
    Civil date;
    int weekday;
    int minutes;
};

NyTime newYorkTime(int64_t utcSec) {
    const int64_t local = utcSec + easternOffsetSec(utcSec);
    const int64_t days = floorDiv(local, 86400);
    const int64_t secOfDay = local - days * 86400;
    return {civilFromDays(days), weekdayOfDays(days), static_cast<int>(secOfDay / 60)};
}

} // namespace

// The exchange sessions use the current US rule in every year; the display clock owns it.
int32_t easternOffsetSec(int64_t utcSec) {
    return static_cast<int32_t>(sessionUtcOffsetSec(SessionTz::NewYork, static_cast<long>(utcSec)));
}

bool isWeekendClose(int64_t utcSec) {
    const NyTime t = newYorkTime(utcSec);
    return t.weekday == 6 || (t.weekday == 0 && t.minutes < 1080) || (t.weekday == 5 && t.minutes >= 1020);
}

int32_t sessionPhaseAt(int64_t utcSec, bool futures, HolidayTest holiday) {
    const NyTime t = newYorkTime(utcSec);
    const int m = t.minutes;
    bool isHoliday = false;
    if (holiday) {
        // The test gets the New York date: 02:00 UTC on 5 July is still 4 July here.
        isHoliday =
            holiday(static_cast<int>(t.date.year), static_cast<int>(t.date.month), static_cast<int>(t.date.day));
        if (isHoliday && !futures)
            return PhaseClosed;
    }
    if (!futures) {
        if (t.weekday == 0 || t.weekday == 6)
            return PhaseClosed;
        if (m >= 240 && m < 570)
            return PhasePreMarket;
        if (m >= 570 && m < 960)
            return PhaseRegular;
        if (m >= 960 && m < 1200)
            return PhaseAfterHours;
        return PhaseClosed;
    }
    // Repeats the bounds of isWeekendClose and adds the daily 17:00 to 18:00 break; change the
    // weekend in both.
    if (t.weekday == 6 || (t.weekday == 0 && m < 1080) || (t.weekday == 5 && m >= 1020) || (m >= 1020 && m < 1080))
        return PhaseClosed;
    // Comes after the closed test, so a holiday keeps the break but has no regular hours.
    if (isHoliday)
        return PhaseOvernight;
    if (m >= 570 && m < 960)
        return PhaseRegular;
    if (m >= 960 && m < 1020)
        return PhaseAfterHours;
    return PhaseOvernight;
}

} // namespace quorvane
