// Session clocks and marks; see SessionTick.h.
#include "shell/clocks/SessionTick.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "market/ExchangeCalendars.h"
#include "market/FuturesSymbols.h"
#include "market/SessionClock.h"
#include "market/UsMarketCalendar.h"
#include "voice/SoundEngine.h"

namespace quorvane::clocks {

namespace {

struct StPhaseLook {
    const char* text;
    const char* colour;
};

// Indexed by SessionPhase.
constexpr StPhaseLook kStPhases[] = {
    {QT_TR_NOOP("CLOSED"), "#a0a5aa"}, {QT_TR_NOOP("PRE"), "#f59e0b"},    {QT_TR_NOOP("RTH"), "#22c55e"},
    {QT_TR_NOOP("POST"), "#f59e0b"},   {QT_TR_NOOP("GLOBEX"), "#3b82f6"},
};

constexpr int kStSearchSteps = 5760; // four days of minutes

struct StOvernightRow {
    int minute;
    const char* mark;
    const char* line;
    // Asia's and London's marks are their cash opens, which move on the New York clock with
    // the clocks' changes; `minute` is the usual one, kept for a tick that has no date.
    int (*minuteOn)(std::chrono::year_month_day) = nullptr;
    // London's mark is not given on a day London is shut.
    market::ExchangeCalendar shutOn = market::ExchangeCalendar::None;
};

// In announcing order; several can pass in one tick after the machine slept.
constexpr StOvernightRow kStOvernight[] = {
    {kFuturesReopenMinute, "GLOBEX_OPEN", "Globex open."},
    {kOpeningRangeSetMinute, "GLOBEX_RANGE", "Opening range set."},
    {kTokyoOpenMinute, "ASIA", "Asia.", tokyoOpenNewYorkMinute},
    {kLondonSessionOpenMinute, "LONDON", "London open.", londonOpenNewYorkMinute, market::ExchangeCalendar::London},
    {kPreMarketOpenMinute, "US_PRE", "US pre-market."},
};

struct StArcRow {
    const char* arc;
    const char* cue;
    const char* mark;
    const char* line;
    const char* onlyAfter; // the previous arc this change needs, or null
};

constexpr StArcRow kStArcChanges[] = {
    {"PRE", "session_pre_open", "PRE", "Pre-market.", nullptr},
    {"RTH_AM", "session_cash_open", "RTH_AM", "Cash open.", nullptr},
    {"LUNCH", "session_lunch", "LUNCH", "Lunch.", nullptr},
    {"LAST_HOUR", "session_last_hour", "LAST_HOUR", "Last hour.", nullptr},
    {"POST", "session_close", "POST", "Cash close.", nullptr},
    {"CLOSED", "session_settle", "SETTLEMENT", "Settlement.", "POST"},
};

SessionMarkAnnouncer& stAnnouncer() {
    static SessionMarkAnnouncer announcer;
    return announcer;
}

int stPhaseIndex(int phase) { return phase >= 0 && phase <= 4 ? phase : 0; }

} // namespace

const char* phaseText(int phase) { return kStPhases[stPhaseIndex(phase)].text; }
const char* phaseColour(int phase) { return kStPhases[stPhaseIndex(phase)].colour; }

bool usesFuturesClock(const QString& chartSymbol) { return !chartSymbol.isEmpty() && isFuturesRootSymbol(chartSymbol); }

// A half day's stock market closes at 13:00; its after-hours run to the usual 20:00 (the
// calendar's phase says so).
int clockPhase(int64_t utcSec, bool futures) { return sessionPhaseAt(utcSec, futures, isUsMarketHoliday); }

namespace {

// The last change found: every whole minute after `fromSec` and before `changeSec` is in `phase`,
// so the first one after any later second that differs from it is still `changeSec`.
struct StNextChange {
    int64_t fromSec = 0;
    int64_t changeSec = 0;
    int phase = -1;
    bool futures = false;
};
thread_local StNextChange t_nextChange;
thread_local uint64_t t_phaseSearchReads = 0;

} // namespace

int64_t nextPhaseChange(int64_t utcSec, bool futures, int phase) {
    // The status bar asks every second, and a weekend's close is two days of minutes to search:
    // the change found holds until it comes, while the clock and the phase asked about stay.
    StNextChange& last = t_nextChange;
    if (last.phase == phase && last.futures == futures && last.fromSec <= utcSec && utcSec < last.changeSec)
        return last.changeSec - utcSec;
    const int64_t offset = 60 - ((utcSec % 60) + 60) % 60;
    for (int step = 0; step < kStSearchSteps; ++step) {
        const int64_t at = offset + int64_t(step) * 60;
        ++t_phaseSearchReads;
        if (clockPhase(utcSec + at, futures) != phase) {
            last = {utcSec, utcSec + at, phase, futures};
            return at;
        }
    }
    return -1;
}

uint64_t phaseSearchReads() { return t_phaseSearchReads; }

QString phaseToolTip(int phase, int64_t nextChangeSec, bool futures) {
    const QString text = tr_(phaseText(phase));
    if (nextChangeSec < 0)
        return text;
    return tr_("%1 — next change in %2h %3m (%4)")
        .arg(text)
        .arg(nextChangeSec / 3600)
        .arg((nextChangeSec / 60) % 60)
        .arg(futures ? tr_("futures clock") : tr_("cash clock"));
}

QString dayArc(int phase, int minuteOfDay, int closeMinute) {
    if (phase != PhaseRegular)
        return QLatin1String(phaseText(phase));
    // A half day's last hour is the hour before its own close, lunch or not.
    if (closeMinute < kRegularCloseMinute && minuteOfDay >= closeMinute - 60)
        return QStringLiteral("LAST_HOUR");
    if (minuteOfDay < kLunchOpenMinute)
        return QStringLiteral("RTH_AM");
    if (minuteOfDay < kLunchCloseMinute)
        return QStringLiteral("LUNCH");
    if (minuteOfDay < kLastHourMinute)
        return QStringLiteral("RTH_PM");
    return QStringLiteral("LAST_HOUR");
}

SessionTickInput sessionTickInput(int64_t utcSec, bool futures) {
    const NewYorkTime t = newYorkTime(utcSec);
    SessionTickInput in;
    in.minute = t.minute;
    in.weekday = static_cast<int>(t.weekday.c_encoding());
    in.holiday = isUsMarketHoliday(t.date);
    in.date = t.date;
    in.phase = clockPhase(utcSec, futures);
    in.arc = dayArc(in.phase, in.minute, usCashCloseMinute(t.date));
    return in;
}

SessionTickDecision decideSessionTick(const SessionTickInput& now, SessionTickMemory& memory) {
    SessionTickDecision out;
    const int prev = memory.lastMinute;
    const int m = now.minute;
    memory.lastMinute = m;

    const bool weekendClose =
        isWeekendClose(NewYorkTime{{}, std::chrono::weekday{static_cast<unsigned>(now.weekday)}, m});
    if (prev >= 0 && prev < kPreMarketOpenMinute && kPreMarketOpenMinute <= m && now.holiday && !weekendClose)
        out.marks.append({QStringLiteral("HOLIDAY"), QStringLiteral("US markets are closed today.")});

    if (now.phase == PhaseOvernight && prev >= 0)
        for (const StOvernightRow& row : kStOvernight) {
            const int minute = row.minuteOn && now.date.ok() ? row.minuteOn(now.date) : row.minute;
            if (!(prev < minute && minute <= m))
                continue;
            if (row.minute == kPreMarketOpenMinute && now.holiday)
                continue;
            if (row.shutOn != market::ExchangeCalendar::None && now.date.ok() &&
                market::holidayStatus(row.shutOn, now.date) == market::HolidayStatus::Holiday)
                continue;
            out.marks.append({QLatin1String(row.mark), QLatin1String(row.line)});
        }

    if (!memory.lastArc.isEmpty() && memory.lastArc != now.arc) {
        out.arcChanged = true;
        for (const StArcRow& row : kStArcChanges) {
            if (now.arc != QLatin1String(row.arc))
                continue;
            if (row.onlyAfter && memory.lastArc != QLatin1String(row.onlyAfter))
                break;
            out.cue = QLatin1String(row.cue);
            out.arcMark = {QLatin1String(row.mark), QLatin1String(row.line)};
            break;
        }
    }
    memory.lastArc = now.arc;
    return out;
}

void setSessionMarkAnnouncer(SessionMarkAnnouncer announcer) { stAnnouncer() = std::move(announcer); }

void announceSessionMark(const QString& mark, const QString& line) {
    if (const SessionMarkAnnouncer& announcer = stAnnouncer()) {
        announcer(mark, line);
        return;
    }
    logFormatted(LogLevel::Info, "Session mark: {} \"{}\"", mark.toStdString(), line.toStdString());
}

void playSessionCue(const QString& key) {
    SoundEngine::Event event;
    if (SoundEngine::eventForKey(key, &event))
        SoundEngine::instance().play(event);
}

} // namespace quorvane::clocks
