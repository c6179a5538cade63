// Civil dates and exchange time through <chrono>'s calendar types; see civil_date.h.
#include "quorvane/engine/civil_date.h"

namespace quorvane_engine_core::civil_date {

using namespace std::chrono;

// Converts calendar dates to day and second counts from 1970-01-01 and UTC seconds to New York
// dates, and answers the daylight-saving questions. Parsing validates with days_in_month and
// counts with days_from_civil, which also supplies the calendar range limits. The daylight tests
// check that range before building <chrono> dates, and the New York offset and date rest on the US
// test.
bool is_leap_year(std::int64_t y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m) noexcept {
    if (m < 1 || m > 12)
        return 0;
    // The leap rule repeats every 400 years, so any year maps into <chrono>'s range.
    const int in_range = static_cast<int>(((y % 400) + 400) % 400) + 2000;
    // 1900 maps to 2300, which is not a leap year either, so February still has 28 days.
    return static_cast<unsigned>((year{in_range} / month{m} / last).day());
}

// The month must be 1 to 12. The day is added as an offset from the first of the month and is not
// checked here.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
    // 146097 days make 400 years; the year is brought into <chrono>'s range and the cycles added
    // back, so the count holds for any 64-bit year the callers pass.
    const std::int64_t cycles = (y >= 0 ? y : y - 399) / 400;
    // The division above rounds down, so this is 0 to 399 even for negative years: year -1 gives
    // cycle -1 and 399 here.
    const int in_cycle = static_cast<int>(y - cycles * 400);
    const sys_days day = sys_days{year{in_cycle} / month{m} / 1} + days{static_cast<int>(d) - 1};
    return cycles * 146097 + day.time_since_epoch().count();
}

namespace {
// Has no overflow check; callers pass at most four characters.
bool digits(std::string_view s, unsigned& out) {
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + unsigned(c - '0');
    }
    return true;
}
} // namespace

// Accepts exactly ten characters, so a signed year has only three digits, as in -044-03-15. The
// result is midnight UTC: 1970-01-02 gives 86400, and earlier dates than 1970 are negative.
std::optional<std::int64_t> parse_iso_date_seconds(std::string_view t) noexcept {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    std::int64_t y = 0;
    unsigned v = 0;
    if (t[0] == '+' || t[0] == '-') {
        if (!digits(t.substr(1, 3), v))
            return std::nullopt;
        y = t[0] == '-' ? -std::int64_t(v) : std::int64_t(v);
    } else {
        if (!digits(t.substr(0, 4), v))
            return std::nullopt;
        y = v;
    }
    unsigned m = 0, d = 0;
    if (!digits(t.substr(5, 2), m) || !digits(t.substr(8, 2), d))
        return std::nullopt;
    // The month is tested before the day limit is looked up; 2023-02-29 fails because that month
    // has 28 days.
    if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m))
        return std::nullopt;
    return days_from_civil(y, m, d) * 86400;
}

bool seconds_in_calendar_range(std::int64_t seconds) noexcept {
    static const std::int64_t lo = days_from_civil(kMinYear, 1, 1) * 86400;
    // One second before the year after the last, so the whole final day is included.
    static const std::int64_t hi = days_from_civil(kMaxYear + 1, 1, 1) * 86400 - 1;
    return seconds >= lo && seconds <= hi;
}

bool chart_bar_time_in_calendar_range(std::int64_t time) noexcept {
    // Bar times may be in seconds or milliseconds; values above the threshold are taken as
    // milliseconds and reduced first.
    return seconds_in_calendar_range(time > kMillisecondBarTimesAbove ? time / 1000 : time);
}

std::string bar_time_outside_calendar_range(std::int64_t time) {
    return "bar at time " + std::to_string(time) +
           " is outside the calendar range the workspace can represent (years " + std::to_string(kMinYear) + " to " +
           std::to_string(kMaxYear) + ")";
}

bool is_us_daylight_time(std::int64_t utc_seconds) noexcept {
    if (!seconds_in_calendar_range(utc_seconds))
        return false;
    const sys_seconds t{seconds{utc_seconds}};
    const year y = year_month_day{floor<days>(t)}.year();
    // Clocks change at 02:00 local time, which is 07:00 UTC from standard time in March and 06:00
    // UTC from daylight time in November. For 2024 the span runs from 10 March to 3 November, end
    // excluded.
    return sys_days{y / March / Sunday[2]} + hours{7} <= t && t < sys_days{y / November / Sunday[1]} + hours{6};
}

bool is_eu_summer_time(std::int64_t utc_seconds) noexcept {
    if (!seconds_in_calendar_range(utc_seconds))
        return false;
    const sys_seconds t{seconds{utc_seconds}};
    const year y = year_month_day{floor<days>(t)}.year();
    // Both European changes happen at 01:00 UTC, so the hour is the same at each end.
    return sys_days{y / March / Sunday[last]} + hours{1} <= t && t < sys_days{y / October / Sunday[last]} + hours{1};
}

// To be added to UTC. Times outside the calendar range get the standard offset, because the
// daylight test is false there.
std::int32_t new_york_offset_seconds(std::int64_t utc_seconds) noexcept {
    return is_us_daylight_time(utc_seconds) ? -14400 : -18000;
}

// Shifting before flooring gives the local day: 03:00 UTC on 1 January is 22:00 on 31 December in
// New York.
year_month_day new_york_date(std::int64_t utc_seconds) noexcept {
    return year_month_day{floor<days>(sys_seconds{seconds{utc_seconds + new_york_offset_seconds(utc_seconds)}})};
}

} // namespace quorvane_engine_core::civil_date
