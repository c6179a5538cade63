// The status bar's session clocks and the day's session marks. Everything here is a pure
// function of an instant (or of the previous and current New York minute), so the one-second
// tick only reads the clock, asks these and shows or hands on the answer.
#pragma once

#include <QList>
#include <QString>

#include "market/SessionClock.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace quorvane::clocks {

// Phase codes are the SessionPhase numbering (0 CLOSED ... 4 GLOBEX).
const char* phaseText(int phase);
const char* phaseColour(int phase);

// The futures clock follows a chart whose symbol is a futures root; any other symbol, or no
// chart at all, keeps the cash clock.
bool usesFuturesClock(const QString& chartSymbol);

// The phase of an instant on the chosen clock, with the US market holidays; the cash clock
// closes a half day at 13:00.
int clockPhase(int64_t utcSec, bool futures);

// Seconds from `utcSec` to the first whole minute whose phase differs from `phase`, searched
// minute by minute up to four days ahead; -1 when nothing changes in that window.
int64_t nextPhaseChange(int64_t utcSec, bool futures, int phase);
// How many minutes the calling thread's searches have read the phase of.
uint64_t phaseSearchReads();

// The status-bar tool tip: the phase with the time to its next change and the clock's name.
QString phaseToolTip(int phase, int64_t nextChangeSec, bool futures);

// "RTH_AM", "LUNCH", "RTH_PM" or "LAST_HOUR" inside the regular session, else the phase text;
// a half day's session (closing at `closeMinute`) has its last hour before that close.
QString dayArc(int phase, int minuteOfDay, int closeMinute = kRegularCloseMinute);

struct SessionMark {
    QString mark; // "GLOBEX_OPEN", "HOLIDAY", "POST", ...
    QString line; // the fallback spoken line
    bool operator==(const SessionMark&) const = default;
};

// What one tick sees, on the New York wall clock.
struct SessionTickInput {
    int minute = 0;  // of the day
    int weekday = 0; // 0 Sunday ... 6 Saturday
    bool holiday = false;
    int phase = 0;
    QString arc;
    // The New York date; a tick without one marks Asia and London at their usual minutes.
    std::chrono::year_month_day date{};
};

// What the previous tick left behind; a fresh memory makes the first tick silent.
struct SessionTickMemory {
    int lastMinute = -1;
    QString lastArc;
};

struct SessionTickDecision {
    QList<SessionMark> marks; // the clock's own marks (holiday, overnight), in announcing order
    SessionMark arcMark;      // the mark of an arc change, announced after them; empty for none
    QString cue;              // the sound cue key of an arc change, or empty
    bool arcChanged = false;  // the label flashes inverted for one tick
    // Every mark of the tick in announcing order.
    QList<SessionMark> allMarks() const {
        QList<SessionMark> all = marks;
        if (!arcMark.mark.isEmpty())
            all.append(arcMark);
        return all;
    }
};

SessionTickInput sessionTickInput(int64_t utcSec, bool futures);

// Decides the tick's marks and cue from the previous tick's memory, then moves the memory on.
SessionTickDecision decideSessionTick(const SessionTickInput& now, SessionTickMemory& memory);

// Where the marks go. Until the spoken call-outs exist the default only logs the mark; a
// later subsystem (or a test) puts its own announcer here.
using SessionMarkAnnouncer = std::function<void(const QString& mark, const QString& line)>;
void setSessionMarkAnnouncer(SessionMarkAnnouncer announcer);
void announceSessionMark(const QString& mark, const QString& line);

// Plays a cue of the tick through the sound engine; unknown keys play nothing.
void playSessionCue(const QString& key);

} // namespace quorvane::clocks
