// Exchange time: the New York and Chicago offsets, the futures weekend close and daily break,
// the one session-phase numbering, and the futures trade day, all from UTC instants with the
// US daylight-saving rule written out (no time-zone database, same answer on any machine).
#pragma once

#include <chrono>
#include <cstdint>

namespace quorvane {

using HolidayTest = bool (*)(int year, int month, int day);

// The one numbering of market-session phases; the status bar and every caller index by it.
enum SessionPhase : int32_t {
    PhaseClosed = 0,
    PhasePreMarket = 1,
    PhaseRegular = 2,
    PhaseAfterHours = 3,
    PhaseOvernight = 4,
};

// An instant read on the New York wall clock.
struct NewYorkTime {
    std::chrono::year_month_day date;
    std::chrono::weekday weekday;
    int minute = 0; // of the day
};

// The regular cash session of US equities on the New York clock.
inline constexpr int kRegularOpenMinute = 570;  // 09:30
inline constexpr int kRegularCloseMinute = 960; // 16:00

int32_t easternOffsetSec(int64_t utcSec);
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
// Futures closed: the weekend close, the daily break, or (with a test) a holiday.
bool isFuturesMarketClosed(int64_t utcSec, HolidayTest holiday);
int32_t sessionPhaseAt(int64_t utcSec, bool futures, HolidayTest holiday);

// The same rules read on a New York wall clock, for callers that hold one already. A clock
// without a valid date (weekday and minute only) is never a holiday.
bool isWeekendClose(const NewYorkTime& t);
bool isDailyBreak(const NewYorkTime& t);
int32_t sessionPhaseAt(const NewYorkTime& t, bool futures, HolidayTest holiday);

// The futures trade day an instant belongs to: the New York date, or the next one from the
// 18:00 reopen on.
std::chrono::year_month_day futuresTradeDay(int64_t utcSec);

// The UTC instant (seconds) at which New York's wall clock shows that minute of that date. A
// minute in the hour the spring change skips is read with standard time's offset, so it lands
// that far after the change (as the zone database has it); in the autumn's repeated hour the
// second, standard-time reading is taken.
int64_t newYorkInstant(std::chrono::year_month_day date, int minuteOfDay);

} // namespace quorvane
