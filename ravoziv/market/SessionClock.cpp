// Calendar arithmetic through <chrono>'s civil types. The US daylight-saving rule lives here,
// once; the display clock asks this file for New York's offset.
#include "market/SessionClock.h"

#include "market/SessionTemplate.h"
#include "market/UsMarketCalendar.h"

namespace quorvane {
namespace {

using namespace std::chrono;

} // namespace

// The exchange sessions use the current US rule in every year: daylight time from the second
// Sunday of March at 02:00 (07:00 UTC) to the first Sunday of November at 02:00 (06:00 UTC).
int32_t easternOffsetSec(int64_t utcSec) {
    const sys_seconds t{seconds{utcSec}};
    const year y = year_month_day{floor<days>(t)}.year();
    const sys_seconds start = sys_days{y / March / Sunday[2]} + hours{7};
    const sys_seconds end = sys_days{y / November / Sunday[1]} + hours{6};
    return start <= t && t < end ? -14400 : -18000;
}

int32_t newYorkWallOffsetSec(int64_t utcSec) {
    const sys_seconds t{seconds{utcSec}};
    const year y = year_month_day{floor<days>(t)}.year();
    if (y >= year{2007})
        return easternOffsetSec(utcSec);
    const sys_seconds start = sys_days{y / April / Sunday[1]} + hours{7};
    const sys_seconds end = sys_days{y / October / Sunday[last]} + hours{6};
    return start <= t && t < end ? -14400 : -18000;
}

// Chicago changes at 02:00 of its own wall clock, one hour after New York does.
int32_t centralOffsetSec(int64_t utcSec) { return easternOffsetSec(utcSec - 3600) - 3600; }

int32_t centralEuropeanOffsetSec(int64_t utcSec) {
    const sys_seconds t{seconds{utcSec}};
    const year y = year_month_day{floor<days>(t)}.year();
    const sys_seconds start = sys_days{y / March / Sunday[last]} + hours{1};
    const sys_seconds end = sys_days{y / October / Sunday[last]} + hours{1};
    return start <= t && t < end ? 7200 : 3600;
}

int32_t SessionClock::offAt(int64_t utcSec) const {
    switch (m_template ? m_template->zone : SessionZone::NewYork) {
    case SessionZone::Utc:
        return 0;
    case SessionZone::CentralEurope:
        return centralEuropeanOffsetSec(utcSec);
    case SessionZone::NewYork:
        break;
    }
    return easternOffsetSec(utcSec);
}

bool SessionClock::inRegularSession(int64_t t) const {
    if (!m_template || m_template->allDay)
        return true;
    if (t > 1000000000000LL)
        t /= 1000;
    const sys_seconds local{seconds{t + offAt(t)}};
    const sys_days day = floor<days>(local);
    const weekday wd{day};
    if (wd == Saturday || wd == Sunday)
        return false;
    const auto minute = duration_cast<minutes>(local - day).count();
    return m_template->openMinute <= minute && minute < m_template->closeMinute;
}

NewYorkTime newYorkTime(int64_t utcSec) {
    const sys_seconds local{seconds{utcSec + easternOffsetSec(utcSec)}};
    const sys_days day = floor<days>(local);
    const auto secOfDay = duration_cast<seconds>(local - day).count();
    return {year_month_day{day}, weekday{day}, static_cast<int>(secOfDay / 60)};
}

bool isWeekendClose(const NewYorkTime& t) {
    return t.weekday == Saturday || (t.weekday == Sunday && t.minute < kFuturesReopenMinute) ||
           (t.weekday == Friday && t.minute >= kFuturesBreakMinute);
}

bool isDailyBreak(const NewYorkTime& t) { return t.minute >= kFuturesBreakMinute && t.minute < kFuturesReopenMinute; }

bool isWeekendClose(int64_t utcSec) { return isWeekendClose(newYorkTime(utcSec)); }

bool isDailyBreak(int64_t utcSec) { return isDailyBreak(newYorkTime(utcSec)); }

bool isFuturesMarketClosed(int64_t utcSec, HolidayTest holiday) {
    const NewYorkTime t = newYorkTime(utcSec);
    if (isWeekendClose(t) || isDailyBreak(t))
        return true;
    if (!holiday)
        return false;
    const int y = static_cast<int>(t.date.year());
    const int m = static_cast<int>(static_cast<unsigned>(t.date.month()));
    const int d = static_cast<int>(static_cast<unsigned>(t.date.day()));
    if (holiday(y, m, d))
        return true;
    // The afternoon of a half day read as open: the stream took the halted books for a stalled
    // feed and reconnected every half minute until midnight, and the idle-feed notice went off.
    return usMarketEarlyCloseMinute(y, m, d) >= 0 && t.minute >= kFuturesHalfDayHaltMinute;
}

int32_t sessionPhaseAt(const NewYorkTime& t, bool futures, HolidayTest holiday) {
    const int m = t.minute;
    bool isHoliday = false;
    if (holiday && t.date.ok()) {
        isHoliday = holiday(static_cast<int>(t.date.year()), static_cast<int>(static_cast<unsigned>(t.date.month())),
                            static_cast<int>(static_cast<unsigned>(t.date.day())));
        if (isHoliday && !futures)
            return PhaseClosed;
    }
    if (!futures) {
        if (t.weekday == Sunday || t.weekday == Saturday)
            return PhaseClosed;
        if (m >= kPreMarketOpenMinute && m < kRegularOpenMinute)
            return PhasePreMarket;
        // With the calendar, a half day's cash session closes at 13:00 and its after-hours run to
        // the usual 20:00: the chart's header, the price-limit bands, the narrator and the
        // assistant said "open" until 16:00 the day after Thanksgiving.
        const int close = holiday ? usCashCloseMinute(t.date) : kRegularCloseMinute;
        if (m >= kRegularOpenMinute && m < close)
            return PhaseRegular;
        if (m >= close && m < kAfterHoursCloseMinute)
            return PhaseAfterHours;
        return PhaseClosed;
    }
    if (isWeekendClose(t) || isDailyBreak(t))
        return PhaseClosed;
    if (isHoliday)
        return PhaseOvernight;
    if (isRegularSessionMinute(m))
        return PhaseRegular;
    if (m >= kRegularCloseMinute && m < kFuturesBreakMinute)
        return PhaseAfterHours;
    return PhaseOvernight;
}

int32_t sessionPhaseAt(int64_t utcSec, bool futures, HolidayTest holiday) {
    return sessionPhaseAt(newYorkTime(utcSec), futures, holiday);
}

bool isCashSessionAt(const NewYorkTime& t) { return sessionPhaseAt(t, false, isUsMarketHoliday) == PhaseRegular; }

bool isCashSessionAt(int64_t utcSec) { return isCashSessionAt(newYorkTime(utcSec)); }

SessionPhase usDayPartAt(int64_t utcSec) {
    const NewYorkTime t = newYorkTime(utcSec);
    if (isWeekendClose(t))
        return PhaseWeekend;
    if (isUsMarketHoliday(t.date))
        return PhaseHoliday;
    return SessionPhase(sessionPhaseAt(t, false, isUsMarketHoliday));
}

bool isStandardTimeWeekend(int64_t utcMs) {
    const weekday wd{floor<days>(sys_time<milliseconds>{milliseconds{utcMs - 5 * 3600000LL}})};
    return wd == Saturday || wd == Sunday;
}

year_month_day futuresTradeDay(int64_t utcSec) {
    const NewYorkTime t = newYorkTime(utcSec);
    return t.minute >= kFuturesReopenMinute ? year_month_day{sys_days{t.date} + days{1}} : t.date;
}

int64_t newYorkInstant(year_month_day date, int minuteOfDay) {
    const int64_t local = sys_seconds{sys_days{date}}.time_since_epoch().count() + int64_t(minuteOfDay) * 60;
    // The offset is the rule's own at the instant found: start from standard time and settle.
    int64_t utc = local + 18000;
    utc = local - easternOffsetSec(utc);
    return local - easternOffsetSec(utc);
}

int64_t newYorkInstant(int64_t dayNumber, int minuteOfDay) {
    return newYorkInstant(year_month_day{sys_days{days{dayNumber}}}, minuteOfDay);
}

namespace {

int64_t utcMidnightOf(year_month_day date) { return sys_seconds{sys_days{date}}.time_since_epoch().count(); }

} // namespace

int londonOpenNewYorkMinute(year_month_day newYorkDate) {
    // London keeps Central Europe's change dates an hour behind its offset.
    const int64_t eightUtc = utcMidnightOf(newYorkDate) + 8 * 3600;
    return newYorkTime(eightUtc - (centralEuropeanOffsetSec(eightUtc) - 3600)).minute;
}

// Tokyo is UTC+9 and Hong Kong UTC+8 all year: their opens are 00:00 and 01:30 UTC of the day
// after the New York date.
int tokyoOpenNewYorkMinute(year_month_day newYorkDate) {
    return newYorkTime(utcMidnightOf(newYorkDate) + 86400).minute;
}

int hongKongOpenNewYorkMinute(year_month_day newYorkDate) {
    return newYorkTime(utcMidnightOf(newYorkDate) + 86400 + 5400).minute;
}

int64_t newYorkDayNumber(int64_t utcSec) { return sys_days{newYorkTime(utcSec).date}.time_since_epoch().count(); }

int64_t newYorkDaysLater(int64_t utcSec, int count) {
    const NewYorkTime t = newYorkTime(utcSec);
    const int64_t secondOfMinute =
        utcSec - floor<minutes>(sys_seconds{seconds{utcSec}}).time_since_epoch().count() * 60;
    return newYorkInstant(year_month_day{sys_days{t.date} + days{count}}, t.minute) + secondOfMinute;
}

} // namespace quorvane
