// One clock for the window thread's frame work. The timers that pace painting (a ladder's frames,
// a chart's tick, the tables' washes, the drain of ticks) wake on the frames of one grid, so the
// ones due in the same frame run in one turn of the event loop and the widgets they update are
// painted in one pass, where each on a timer of its own woke the thread at its own phase.
#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <vector>

class QTimer;

namespace quorvane {

// Frames fall on the clock's milliseconds (FrameClock::nowMs): a whole frame at each multiple of kFrameMs (the
// washes' grid) and a half frame kHalfFrameMs after it. A pace of 33 ms keeps to whole frames,
// 33 ms apart; one of 16 ms to every frame, 16 and 17 ms apart; a pace of a hundred frames (100,
// 500, 1000 ms) lands on a frame exactly.
namespace frames {
inline constexpr int64_t kFrameMs = 33;
inline constexpr int64_t kHalfFrameMs = 16;
// The last whole frame at or before `ms`.
int64_t wholeAtOrBefore(int64_t ms);
// The first frame, whole or half, at or after `ms`.
int64_t atOrAfter(int64_t ms);
// The first whole frame at or after `ms`.
int64_t wholeAtOrAfter(int64_t ms);
// The first whole second at or after `ms`.
int64_t secondAtOrAfter(int64_t ms);
// When a timer that ran for `frameMs` is due again `intervalMs` later: the first frame at or
// after that, counted from the frame it ran for (not from when the loop got round to it, so a
// late turn does not slow its pace); a due time the thread has already passed becomes the first
// frame from `nowMs`.
int64_t nextDue(int64_t frameMs, int intervalMs, int64_t nowMs, bool whole = false);
// Whether a pace of `intervalMs` keeps to the frames: one faster than a half frame keeps its own
// milliseconds (`FrameTimer::setOnFrames`).
inline bool paceKeepsToFrames(int intervalMs) { return intervalMs >= kHalfFrameMs; }
} // namespace frames

class FrameClock;

// A timer on the thread's frame clock, with the calls of a `QTimer` the painting code uses. Its
// due times are put on the frames; one that is told it runs off them (a pace faster than a half
// frame) wakes at the millisecond it asked for, still in the clock's turns.
class FrameTimer : public QObject {
    Q_OBJECT
public:
    explicit FrameTimer(QObject* parent = nullptr);
    ~FrameTimer() override;

    void setSingleShot(bool on) { m_singleShot = on; }
    bool isSingleShot() const { return m_singleShot; }
    // As a `QTimer`'s: a running timer starts again from now at the new interval.
    void setInterval(int ms);
    int interval() const { return m_interval; }
    // Whether its due times are put on the frames (the default), and on whole frames only: a
    // pace of 33 ms on whole frames shares its turns with the washes and every other such pace.
    void setOnFrames(bool on) { m_onFrames = on; }
    bool onFrames() const { return m_onFrames; }
    void setWholeFrames(bool on) { m_wholeFrames = on; }
    bool wholeFrames() const { return m_wholeFrames; }
    // How long past its due frame it may wait for a turn the clock runs for another timer; with
    // no such turn by then it runs alone. A pace nobody watches to the frame (a poll, a basket
    // push, a watchdog) then rides on frames that wake the thread anyway.
    void setSlack(int ms) { m_slackMs = std::max(ms, 0); }
    int slack() const { return m_slackMs; }

    // Due `ms` from now (put on the first frame at or after that); sets the interval.
    void start(int ms);
    void start() { start(m_interval); }
    // Due at `wallMs` of the clock's time (put on the first frame at or after it); the interval
    // becomes `intervalMs` when one is given.
    void startAt(int64_t wallMs, int intervalMs = -1);
    // Whether a repeating timer's due times stay on a grid of its own, one interval apart from
    // where it started, each put on the first frame at or after it: a pace that is no whole
    // number of frames keeps its rate (300 ms stays 300 on average, not the 330 of ten whole
    // frames counted from the frame it ran for).
    void setKeepsItsGrid(bool on) { m_keepsGrid = on; }
    bool keepsItsGrid() const { return m_keepsGrid; }
    // Due on each whole second of the clock's time, on the first whole frame at or after it: a
    // clock showing seconds changes with the second, and every such timer runs in one turn.
    void startOnTheSecond();
    void stop();
    bool isActive() const { return m_dueMs != 0; }
    // Until it is due, in ms; -1 while it sleeps.
    int remainingTime() const;
    // When it is due, in the clock's ms; 0 while it sleeps.
    int64_t dueMs() const { return m_dueMs; }
    // The frame it last ran for, in the clock's ms; 0 before its first run.
    int64_t frameMs() const { return m_frameMs; }

signals:
    void timeout();

private:
    friend class FrameClock;
    void fire(int64_t frameMs, int64_t nowMs);
    void setDue(int64_t dueMs);
    int64_t placed(int64_t ms) const;

    QPointer<FrameClock> m_clock;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_onFrames = true;
    bool m_wholeFrames = false;
    bool m_keepsGrid = false;
    int m_slackMs = 0;
    int64_t m_dueMs = 0;
    // When it asked to be due, before the frames placed it: the grid a timer that keeps its own
    // counts on from.
    int64_t m_askedMs = 0;
    int64_t m_frameMs = 0;
};

// The clock of one thread: one precise timer armed for the earliest due `FrameTimer`, which runs
// every timer due by then in the same turn. With nothing due it sleeps.
class FrameClock : public QObject {
    Q_OBJECT
public:
    // The calling thread's clock, made on first use.
    static FrameClock& forThisThread();
    // The clock's time in ms: the wall clock's as it stood at the first reading (the washes step on
    // its frames), then a steady clock's, which no change of the machine's time moves.
    static int64_t nowMs();
    // The frame the calling thread's clock runs its timers for, while it does; 0 otherwise.
    static int64_t runningFrameMs();

    // How many turns the clock has run timers in.
    uint64_t turns() const { return m_turns; }
    // When the clock wakes next, in its ms; 0 while nothing is due.
    int64_t dueMs() const { return m_armedFor; }
    // The timers that are due some time.
    int activeTimers() const { return int(m_active.size()); }

private:
    explicit FrameClock(QObject* parent);
    friend class FrameTimer;
    void add(FrameTimer* timer);
    void remove(FrameTimer* timer);
    void rearm();
    void run();

    QTimer* m_timer;
    std::vector<FrameTimer*> m_active;
    int64_t m_armedFor = 0;
    int64_t m_running = 0;
    uint64_t m_turns = 0;
};

} // namespace quorvane
