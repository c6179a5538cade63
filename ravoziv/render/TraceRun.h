// The clock of a panel's timed reveal: a run lasts a duration the panel works out from its data,
// a 16 ms timer advances the progress from 0 to 1 and stops there, and each element of the
// picture takes its own ease-out factor from the elapsed time. Screenshot runs pin the progress
// (no timer runs); capture runs paint every frame settled.
#pragma once

#include <QColor>
#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;
class QWidget;

namespace quorvane::trace {

// 1 - (1 - a)^3 with a clamped to 0..1.
double easeOutCubic(double a);
// The factor of an element that starts at startMs and takes lengthMs, at elapsedMs into a run.
double revealAt(double elapsedMs, double startMs, double lengthMs);

// A value's colour while it pops in: the settled colour moved towards the accent by
// 1 - reveal, channel by channel, opaque.
QColor revealTint(const QColor& settled, double reveal);

class TraceRun {
public:
    // owner parents the timer and is repainted on each tick; onTick runs after the progress moved
    // (with the new progress) and before the repaint is asked.
    explicit TraceRun(QWidget* owner, std::function<void(double)> onTick = {});

    // Starts or restarts a run of durationMs. False when a screenshot run pinned the progress
    // instead: then no timer runs and the picture stays at the pinned phase.
    bool start(double durationMs);
    // Advances to now; the timer calls it every 16 ms.
    void tick();
    // Stops any run and holds the progress at phase (tests, benchmarks).
    void pin(double phase);

    double progress() const { return m_progress; }
    double durationMs() const { return m_durationMs; }
    double elapsedMs() const { return m_progress * m_durationMs; }
    // Every factor is 1: the run is over, or this is a capture run.
    bool settled() const;
    bool timerActive() const;
    // The factor of an element of this run (1 when settled).
    double reveal(double startMs, double lengthMs) const;

private:
    QWidget* m_owner;
    std::function<void(double)> m_onTick;
    QTimer* m_timer = nullptr;
    int64_t m_startMs = 0;
    double m_progress = 1.0;
    double m_durationMs = 1200.0;
};

} // namespace quorvane::trace
