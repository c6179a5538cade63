// The GUI thread's longest gap between two beats of a short timer while it lives: how long a
// window could not paint or take input. A benchmark's figure, held to a frame; never a test's
// assertion, since a loaded machine stretches every gap.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace quorvane::testkit {

struct GuiGaps {
    explicit GuiGaps(int beatMs = 1) {
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [this] {
            longestMs = std::max(longestMs, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        beat.start(beatMs);
    }
    // Turns the event loop until `done` holds or the deadline passes (whether it held is
    // returned), never sleeping between turns as a test's wait does: a wait that slept would be
    // a gap of its own.
    template <typename Done>
    bool turnUntil(Done done, int deadlineMs) {
        QDeadlineTimer deadline(deadlineMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }
    // Stops the beat; the longest gap so far stays in longestMs.
    void stop() { beat.stop(); }

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestMs = 0;
    QTimer beat;
};

} // namespace quorvane::testkit
