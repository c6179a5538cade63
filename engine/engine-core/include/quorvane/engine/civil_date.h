// The engine's one home for civil dates and exchange time, on <chrono>'s calendar: dates as the
// option chains write them ("2025-12-19", checked strictly: a day past the end of its month is no
// date at all rather than a day of the next month), the calendar range times may take, and the
// US and EU daylight-saving rules of today applied in every year (the same answer on any machine,
// without a time-zone database).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane_engine_core::civil_date {

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) noexcept;
bool is_leap_year(std::int64_t year) noexcept;
unsigned days_in_month(std::int64_t year, unsigned month) noexcept;

// Seconds at 00:00 UTC of a "YYYY-MM-DD" text (the year may also be a sign and three digits);
// nullopt when the text is not exactly that form or names a day the month does not have.
std::optional<std::int64_t> parse_iso_date_seconds(std::string_view text) noexcept;

// The calendar range that computations on times can represent: the years of std::chrono::year.
// A time outside it (a hostile 64-bit minimum, say) would overflow day arithmetic, so it is
// refused where times are read rather than computed with.
inline constexpr std::int64_t kMinYear = -32767;
inline constexpr std::int64_t kMaxYear = 32767;
// Whether `seconds` since 1970-01-01 00:00 UTC falls within years kMinYear to kMaxYear.
bool seconds_in_calendar_range(std::int64_t seconds) noexcept;

// Chart history bar times are seconds as the producers write them, but the chart's readers
// take a value above this as milliseconds, so the chart and footprint workspaces do too.
inline constexpr std::int64_t kMillisecondBarTimesAbove = 100'000'000'000;
// Whether a chart history bar time, read in that unit, falls within the calendar range. The
// millisecond reading is brought to seconds by division, which cannot overflow.
bool chart_bar_time_in_calendar_range(std::int64_t time) noexcept;

// The refusal of a bar whose time lies outside the calendar range, naming the time as given:
// "bar at time N is outside the calendar range the workspace can represent (years A to B)".
std::string bar_time_outside_calendar_range(std::int64_t time);

// New York's daylight time: from 02:00 local on the second Sunday of March (07:00 UTC) to 02:00
// on the first Sunday of November (06:00 UTC). A time outside the calendar range is no summer time.
bool is_us_daylight_time(std::int64_t utc_seconds) noexcept;
// Central European summer time: 01:00 UTC on the last Sunday of March to the last of October.
bool is_eu_summer_time(std::int64_t utc_seconds) noexcept;
// New York's offset from UTC in seconds (-14400 or -18000).
std::int32_t new_york_offset_seconds(std::int64_t utc_seconds) noexcept;
// The date New York's wall clock shows at that instant.
std::chrono::year_month_day new_york_date(std::int64_t utc_seconds) noexcept;

} // namespace quorvane_engine_core::civil_date
