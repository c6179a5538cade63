// Counts the timer events and queued calls an object and its children receive, for tests of what
// wakes the window thread while nothing new comes: a timer that ticks for nothing or a call
// posted per item is a wake-up an idle desk pays for. A timer on the frame clock counts each time
// it runs (it sends itself a timer event then). The children are those the object has when the tally
// is made (its timers and notifiers are made with it).
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include "Deadlines.h"

namespace quorvane::testkit {

class EventTally : public QObject {
public:
    explicit EventTally(QObject* watched) {
        watched->installEventFilter(this);
        for (QObject* child : watched->findChildren<QObject*>())
            child->installEventFilter(this);
    }
    int timers() const { return m_timers; }
    int queuedCalls() const { return m_calls; }
    void reset() { m_timers = m_calls = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_timers += event->type() == QEvent::Timer;
        m_calls += event->type() == QEvent::MetaCall;
        return false;
    }

private:
    int m_timers = 0;
    int m_calls = 0;
};

// Turns the event loop through a quiet spell that ends at a timer of the test's own, so what the
// watched objects do in that time is whatever their own timers and wakes make them do.
inline void passQuietSpell(int ms) {
    bool over = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, [&over] { over = true; });
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Turns the event loop until `done` holds; false when kMustHappenMs went by first.
template <typename Done>
bool turnUntil(Done done) {
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&late] { late = true; });
    deadline.start(kMustHappenMs);
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace quorvane::testkit
