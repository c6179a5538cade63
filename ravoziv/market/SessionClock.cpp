// Calendar arithmetic through <chrono>'s civil types. The US daylight-saving rule lives here,
// once; the display clock asks this file for New York's offset.
#include "market/SessionClock.h"

#include "market/SessionTemplate.h"
#include "market/UsMarketCalendar.h"

namespace quorvane {
namespace {

using namespace std::chrono;

constexpr int kReopenMinute = 1080; // 18:00
constexpr int kBreakMinute = 1020;  // 17:00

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
    const int64_t local = t + offAt(t);
    const int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const int64_t weekday = ((day % 7) + 7 + 4) % 7; // 1970-01-01 was a Thursday
    if (weekday == 0 || weekday == 6)
        return false;
    const int64_t minute = (local - day * 86400) / 60;
    return m_template->openMinute <= minute && minute < m_template->closeMinute;
}

NewYorkTime newYorkTime(int64_t utcSec) {
    const sys_seconds local{seconds{utcSec + easternOffsetSec(utcSec)}};
    const sys_days day = floor<days>(local);
    const auto secOfDay = duration_cast<seconds>(local - day).count();
    return {year_month_day{day}, weekday{day}, static_cast<int>(secOfDay / 60)};
}

bool isWeekendClose(const NewYorkTime& t) {
    return t.weekday == Saturday || (t.weekday == Sunday && t.minute < kReopenMinute) ||
           (t.weekday == Friday && t.minute >= kBreakMinute);
}

bool isDailyBreak(const NewYorkTime& t) { return t.minute >= kBreakMinute && t.minute < kReopenMinute; }

bool isWeekendClose(int64_t utcSec) { return isWeekendClose(newYorkTime(utcSec)); }

bool isDailyBreak(int64_t utcSec) { return isDailyBreak(newYorkTime(utcSec)); }

bool isFuturesMarketClosed(int64_t utcSec, HolidayTest holiday) {
    const NewYorkTime t = newYorkTime(utcSec);
    if (isWeekendClose(t) || isDailyBreak(t))
        return true;
    return holiday && holiday(static_cast<int>(t.date.year()), static_cast<int>(static_cast<unsigned>(t.date.month())),
                              static_cast<int>(static_cast<unsigned>(t.date.day())));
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
        if (m >= 240 && m < kRegularOpenMinute)
            return PhasePreMarket;
        if (m >= kRegularOpenMinute && m < kRegularCloseMinute)
            return PhaseRegular;
        if (m >= kRegularCloseMinute && m < 1200)
            return PhaseAfterHours;
        return PhaseClosed;
    }
    if (isWeekendClose(t) || isDailyBreak(t))
        return PhaseClosed;
    if (isHoliday)
        return PhaseOvernight;
    if (m >= kRegularOpenMinute && m < kRegularCloseMinute)
        return PhaseRegular;
    if (m >= kRegularCloseMinute && m < kBreakMinute)
        return PhaseAfterHours;
    return PhaseOvernight;
}

int32_t sessionPhaseAt(int64_t utcSec, bool futures, HolidayTest holiday) {
    return sessionPhaseAt(newYorkTime(utcSec), futures, holiday);
}

year_month_day futuresTradeDay(int64_t utcSec) {
    const NewYorkTime t = newYorkTime(utcSec);
    return t.minute >= kReopenMinute ? year_month_day{sys_days{t.date} + days{1}} : t.date;
}

int64_t newYorkInstant(year_month_day date, int minuteOfDay) {
    const int64_t local = sys_seconds{sys_days{date}}.time_since_epoch().count() + int64_t(minuteOfDay) * 60;
    // The offset is the rule's own at the instant found: start from standard time and settle.
    int64_t utc = local + 18000;
    utc = local - easternOffsetSec(utc);
    return local - easternOffsetSec(utc);
}

} // namespace quorvane
