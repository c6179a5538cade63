// Strict ISO calendar dates for the option chain's expiries.
#include "quorvane/engine/civil_date.h"

namespace quorvane_engine_core::civil_date {

bool is_leap_year(std::int64_t y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t year, unsigned month) noexcept {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) noexcept {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

namespace {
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

std::optional<std::int64_t> parse_iso_date_seconds(std::string_view t) noexcept {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    std::int64_t year = 0;
    unsigned v = 0;
    if (t[0] == '+' || t[0] == '-') {
        if (!digits(t.substr(1, 3), v))
            return std::nullopt;
        year = t[0] == '-' ? -std::int64_t(v) : std::int64_t(v);
    } else {
        if (!digits(t.substr(0, 4), v))
            return std::nullopt;
        year = v;
    }
    unsigned month = 0, day = 0;
    if (!digits(t.substr(5, 2), month) || !digits(t.substr(8, 2), day))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    return days_from_civil(year, month, day) * 86400;
}

bool seconds_in_calendar_range(std::int64_t seconds) noexcept {
    static const std::int64_t lo = days_from_civil(kMinYear, 1, 1) * 86400;
    static const std::int64_t hi = days_from_civil(kMaxYear + 1, 1, 1) * 86400 - 1;
    return seconds >= lo && seconds <= hi;
}

bool chart_bar_time_in_calendar_range(std::int64_t time) noexcept {
    return seconds_in_calendar_range(time > kMillisecondBarTimesAbove ? time / 1000 : time);
}

std::string bar_time_outside_calendar_range(std::int64_t time) {
    return "bar at time " + std::to_string(time) +
           " is outside the calendar range the workspace can represent (years " + std::to_string(kMinYear) + " to " +
           std::to_string(kMaxYear) + ")";
}

} // namespace quorvane_engine_core::civil_date
