// Exchange time: the New York and Chicago offsets, the futures weekend close and daily break,
// the one session-phase numbering, and the futures trade day, all from UTC instants with the
// US daylight-saving rule written out (no time-zone database, same answer on any machine).
#pragma once

#include <chrono>
#include <cstdint>

namespace quorvane {

using HolidayTest = bool (*)(int year, int month, int day);

// The one numbering of where a trading day stands on the New York clock. A session clock
// (sessionPhaseAt, the status bar's) answers with the first five; a day part (usDayPartAt, the
// welcome's and the assistant's) also tells the futures weekend and a US market holiday apart
// from a closed night. Every caller indexes by it; no other enumeration of the day's phases exists.
enum SessionPhase : int32_t {
    PhaseClosed = 0,
    PhasePreMarket = 1,
    PhaseRegular = 2,
    PhaseAfterHours = 3,
    PhaseOvernight = 4,
    PhaseWeekend = 5,
    PhaseHoliday = 6,
};

// An instant read on the New York wall clock.
struct NewYorkTime {
    std::chrono::year_month_day date;
    std::chrono::weekday weekday;
    int minute = 0; // of the day
};

// The marks of the trading day on the New York clock, in minutes after midnight: the futures
// desk's London session from 03:00 (the Asia session before it runs from the 18:00 reopen),
// US pre-market from 04:00, the regular cash session of US equities from 09:30 to 16:00 with
// its lunch from 12:00 to 13:00 and its last hour from 15:00, after-hours to 20:00, and the
// futures' daily break from 17:00 to the 18:00 reopen, whose first half hour sets the night's
// opening range. Tokyo's and Hong Kong's opens are 20:00 and 21:30 in New York's summer; the
// day's own are londonOpenNewYorkMinute and its peers below. The guard of market rules reads these values: written as numbers elsewhere, they are
// marks written by hand.
inline constexpr int kLondonSessionOpenMinute = 180; // 03:00
inline constexpr int kPreMarketOpenMinute = 240;     // 04:00
inline constexpr int kRegularOpenMinute = 570;       // 09:30
inline constexpr int kLunchOpenMinute = 720;         // 12:00
inline constexpr int kLunchCloseMinute = 780;        // 13:00
inline constexpr int kLastHourMinute = 900;          // 15:00
inline constexpr int kRegularCloseMinute = 960;      // 16:00
inline constexpr int kFuturesBreakMinute = 1020;     // 17:00
inline constexpr int kFuturesReopenMinute = 1080;    // 18:00
inline constexpr int kOpeningRangeSetMinute = 1110;  // 18:30
inline constexpr int kAfterHoursCloseMinute = 1200;  // 20:00
inline constexpr int kTokyoOpenMinute = 1200;        // 20:00
inline constexpr int kHongKongOpenMinute = 1290;     // 21:30
// On a US half day (the day after Thanksgiving, 3 July, 24 December) the futures halt at 13:15,
// a quarter hour after the cash close, and do not reopen that evening: a weekend or a holiday
// follows each of those days.
inline constexpr int kFuturesHalfDayHaltMinute = 795; // 13:15
// The regular session's length: 390 minutes, 6 h 30 min (23,400 s).
inline constexpr int kRegularSessionMinutes = kRegularCloseMinute - kRegularOpenMinute;

// Whether a New York minute of the day lies in the regular cash session (the weekday and the
// holiday calendar are the caller's, or sessionPhaseAt's).
constexpr bool isRegularSessionMinute(int minuteOfDay) {
    return kRegularOpenMinute <= minuteOfDay && minuteOfDay < kRegularCloseMinute;
}

int32_t easternOffsetSec(int64_t utcSec);
// New York's offset as its wall clocks showed it, for displaying old times: the current rule
// from 2007 on, and before it the 1987-2006 rule (from the first Sunday of April at 02:00 to the
// last Sunday of October at 02:00) for every earlier year.
int32_t newYorkWallOffsetSec(int64_t utcSec);
// Chicago keeps New York's daylight-saving dates; its changes come an hour later in UTC.
int32_t centralOffsetSec(int64_t utcSec);
NewYorkTime newYorkTime(int64_t utcSec);
// Central European time: summer time from the last Sunday of March to the last Sunday of
// October, both at 01:00 UTC.
int32_t centralEuropeanOffsetSec(int64_t utcSec);

struct SessionTemplate;

// A session template's exchange-zone offset at an instant; a small value each painter or job
// builds for itself (it is not shared between threads).
class SessionClock {
public:
    explicit SessionClock(const SessionTemplate* sessionTemplate) : m_template(sessionTemplate) {}
    int32_t offAt(int64_t utcSec) const;
    // Whether a bar starting at `t` (seconds, or ms above 1e12) lies in the regular session.
    bool inRegularSession(int64_t t) const;

private:
    const SessionTemplate* m_template;
};

bool isWeekendClose(int64_t utcSec);
// The futures halt from 17:00 to 18:00 New York time, every day.
bool isDailyBreak(int64_t utcSec);
// Futures closed: the weekend close, the daily break, or (with a test) a holiday; with the US
// market calendar's test also a half day from its 13:15 halt on.
bool isFuturesMarketClosed(int64_t utcSec, HolidayTest holiday);
// The phase of the day. With a holiday test (the US market calendar's) a stock's half day closes
// its regular session at 13:00 and is after-hours from then; without one every weekday runs the
// regular session to 16:00.
int32_t sessionPhaseAt(int64_t utcSec, bool futures, HolidayTest holiday);

// The same rules read on a New York wall clock, for callers that hold one already. A clock
// without a valid date (weekday and minute only) is never a holiday.
bool isWeekendClose(const NewYorkTime& t);
bool isDailyBreak(const NewYorkTime& t);
int32_t sessionPhaseAt(const NewYorkTime& t, bool futures, HolidayTest holiday);
// Whether the US cash session trades: a weekday that is no US market holiday, from 09:30 to
// 16:00 on the New York clock (13:00 on a half day). A wall clock without a valid date is never
// a holiday nor a half day.
bool isCashSessionAt(int64_t utcSec);
bool isCashSessionAt(const NewYorkTime& t);
// Where a day stands for a US equity trader: PhaseWeekend in the futures weekend close,
// PhaseHoliday on a US market holiday, else the cash session's phase of the day (PhaseClosed
// overnight and on a Sunday evening).
SessionPhase usDayPartAt(int64_t utcSec);

// Whether an instant (ms) falls on a Saturday or Sunday of UTC less five hours, New York's
// standard time kept all year: the day the stale marks colour by (orange on a quiet weekend,
// red on a trading day).
bool isStandardTimeWeekend(int64_t utcMs);

// The New York minute of the day at which a foreign cash market opens on the morning (Europe)
// or the evening (Asia) of a New York date, from the zones' own clocks: London at 08:00 of its
// time (Frankfurt's 09:00), Tokyo at 09:00 and Hong Kong at 09:30 of the next morning there.
// Tokyo and Hong Kong keep no summer time, so New York's change moves their opens an hour on its
// clock (Tokyo at 19:00 all winter, 20:00 all summer); London is at 03:00 but for the weeks the
// US has changed its clock and Europe has not, when it opens at 04:00.
int londonOpenNewYorkMinute(std::chrono::year_month_day newYorkDate);
int tokyoOpenNewYorkMinute(std::chrono::year_month_day newYorkDate);
int hongKongOpenNewYorkMinute(std::chrono::year_month_day newYorkDate);

// The futures trade day an instant belongs to: the New York date, or the next one from the
// 18:00 reopen on.
std::chrono::year_month_day futuresTradeDay(int64_t utcSec);

// The UTC instant (seconds) at which New York's wall clock shows that minute of that date. A
// minute in the hour the spring change skips is read with standard time's offset, so it lands
// that far after the change (as the zone database has it); in the autumn's repeated hour the
// second, standard-time reading is taken.
int64_t newYorkInstant(std::chrono::year_month_day date, int minuteOfDay);
// The same for a date given as days since 1970-01-01, and the New York date of an instant in
// that count, for callers that keep day numbers.
int64_t newYorkInstant(int64_t dayNumber, int minuteOfDay);
int64_t newYorkDayNumber(int64_t utcSec);
// The instant that many New York wall-clock days after `utcSec`, at the same wall time: a day
// bar that spans a daylight-saving change lasts 23 or 25 hours.
int64_t newYorkDaysLater(int64_t utcSec, int days);

} // namespace quorvane
