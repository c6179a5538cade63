// See FrameClock.h.
#include "core/FrameClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>

namespace quorvane {

namespace frames {

int64_t wholeAtOrBefore(int64_t ms) {
    int64_t into = ms % kFrameMs;
    if (into < 0)
        into += kFrameMs;
    return ms - into;
}

int64_t atOrAfter(int64_t ms) {
    const int64_t whole = wholeAtOrBefore(ms);
    if (whole == ms)
        return ms;
    return ms - whole <= kHalfFrameMs ? whole + kHalfFrameMs : whole + kFrameMs;
}

int64_t wholeAtOrAfter(int64_t ms) {
    const int64_t whole = wholeAtOrBefore(ms);
    return whole == ms ? ms : whole + kFrameMs;
}

int64_t secondAtOrAfter(int64_t ms) {
    int64_t into = ms % 1000;
    if (into < 0)
        into += 1000;
    return into == 0 ? ms : ms - into + 1000;
}

int64_t nextDue(int64_t frameMs, int intervalMs, int64_t nowMs, bool whole) {
    const auto place = whole ? wholeAtOrAfter : atOrAfter;
    const int64_t next = place(frameMs + std::max(intervalMs, 1));
    return next < nowMs ? place(nowMs) : next;
}

} // namespace frames

namespace {

thread_local QPointer<FrameClock> t_clock;

} // namespace

FrameTimer::FrameTimer(QObject* parent) : QObject(parent) {}

FrameTimer::~FrameTimer() {
    if (m_clock && m_dueMs != 0)
        m_clock->remove(this);
}

void FrameTimer::setInterval(int ms) {
    m_interval = std::max(ms, 0);
    if (m_dueMs != 0)
        start(m_interval);
}

void FrameTimer::start(int ms) {
    m_interval = std::max(ms, 0);
    m_askedMs = FrameClock::nowMs() + m_interval;
    setDue(placed(m_askedMs));
}

void FrameTimer::startAt(int64_t wallMs, int intervalMs) {
    if (intervalMs >= 0)
        m_interval = intervalMs;
    m_askedMs = wallMs;
    setDue(placed(wallMs));
}

void FrameTimer::startOnTheSecond() {
    m_interval = 1000;
    m_singleShot = false;
    m_onFrames = true;
    m_wholeFrames = true;
    m_keepsGrid = true;
    startAt(frames::secondAtOrAfter(FrameClock::nowMs() + 1));
}

int64_t FrameTimer::placed(int64_t ms) const {
    if (!m_onFrames)
        return ms;
    return m_wholeFrames ? frames::wholeAtOrAfter(ms) : frames::atOrAfter(ms);
}

void FrameTimer::stop() {
    if (m_dueMs == 0)
        return;
    m_dueMs = 0;
    if (m_clock)
        m_clock->remove(this);
}

int FrameTimer::remainingTime() const {
    if (m_dueMs == 0)
        return -1;
    return int(std::clamp<int64_t>(m_dueMs - FrameClock::nowMs(), 0, INT32_MAX));
}

void FrameTimer::setDue(int64_t dueMs) {
    // 0 stands for a sleeping timer; the clock's epoch is long past.
    dueMs = std::max<int64_t>(dueMs, 1);
    if (!m_clock)
        m_clock = &FrameClock::forThisThread();
    const bool was = m_dueMs != 0;
    m_dueMs = dueMs;
    if (!was)
        m_clock->add(this);
    else
        m_clock->rearm();
}

void FrameTimer::fire(int64_t frameMs, int64_t nowMs) {
    m_frameMs = frameMs;
    if (m_singleShot) {
        stop();
    } else if (m_keepsGrid && m_onFrames) {
        // The next point of its grid, or the first one from now after a turn that came an
        // interval late.
        const int64_t step = std::max(m_interval, 1);
        m_askedMs += step;
        if (m_askedMs < nowMs)
            m_askedMs += (nowMs - m_askedMs + step - 1) / step * step;
        m_dueMs = placed(m_askedMs);
    } else {
        const int64_t next = m_onFrames ? frames::nextDue(frameMs, m_interval, nowMs, m_wholeFrames)
                                        : std::max(frameMs + std::max(m_interval, 1), nowMs);
        m_dueMs = next;
    }
    // Whatever watches the timer's events (a tally of what wakes an idle desk, the event probe of
    // the idle measurements) sees a run of it as a timer event, as it saw its own timer's.
    QTimerEvent ran(0);
    QCoreApplication::sendEvent(this, &ran);
    emit timeout();
}

FrameClock::FrameClock(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    // A coarse timer may wake a twentieth of its wait late: past the frame it was armed for.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &FrameClock::run);
}

FrameClock& FrameClock::forThisThread() {
    if (!t_clock) {
        // The application's thread keeps its clock as long as the application; another thread's
        // goes with the thread.
        QCoreApplication* app = QCoreApplication::instance();
        const bool appThread = app && app->thread() == QThread::currentThread();
        t_clock = new FrameClock(appThread ? app : nullptr);
        if (!appThread)
            QObject::connect(QThread::currentThread(), &QThread::finished, t_clock.data(), &QObject::deleteLater);
    }
    return *t_clock;
}

// The steady clock, set once to read as the wall clock did when the process first asked: a wall
// clock stepped back (a time server, a trader setting the machine's time) would otherwise hold
// every frame, and with them the prices, until it came round again. Set a millisecond short of
// the wall clock, so the clock's frame is never ahead of what a wall-clock reader sees then.
int64_t FrameClock::nowMs() {
    const auto steadyMs = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    static const int64_t offset = QDateTime::currentMSecsSinceEpoch() - steadyMs() - 1;
    return steadyMs() + offset;
}

int64_t FrameClock::runningFrameMs() { return t_clock ? t_clock->m_running : 0; }

void FrameClock::add(FrameTimer* timer) {
    m_active.push_back(timer);
    rearm();
}

void FrameClock::remove(FrameTimer* timer) {
    const auto at = std::find(m_active.begin(), m_active.end(), timer);
    if (at != m_active.end())
        m_active.erase(at);
    rearm();
}

// One wake for the earliest due timer; moving it costs a call into the dispatcher, so the wake
// stays where it is while the earliest due time does.
void FrameClock::rearm() {
    if (m_running)
        return; // run() arms the clock once its timers have run
    int64_t earliest = 0;
    for (const FrameTimer* t : m_active) {
        const int64_t latest = t->m_dueMs + t->m_slackMs;
        if (earliest == 0 || latest < earliest)
            earliest = latest;
    }
    if (earliest == 0) {
        m_armedFor = 0;
        m_timer->stop();
        return;
    }
    if (earliest == m_armedFor && m_timer->isActive())
        return;
    m_armedFor = earliest;
    m_timer->start(int(std::clamp<int64_t>(earliest - nowMs(), 0, INT32_MAX)));
}

void FrameClock::run() {
    const int64_t now = nowMs();
    // A wake a millisecond early (the wall clock and the timers' clock round apart) waits for
    // its frame: a timer never runs before the time it asked for.
    if (m_armedFor != 0 && now < m_armedFor) {
        m_timer->start(int(m_armedFor - now));
        return;
    }
    std::vector<QPointer<FrameTimer>> due;
    std::vector<int64_t> dueAt;
    for (FrameTimer* t : m_active)
        if (t->m_dueMs <= now) {
            due.emplace_back(t);
            dueAt.push_back(t->m_dueMs);
        }
    if (!due.empty()) {
        ++m_turns;
        m_running = std::max(now, int64_t(1));
        for (size_t i = 0; i < due.size(); ++i) {
            FrameTimer* t = due[i];
            // One that an earlier timer stopped or moved keeps to what it was told.
            if (t && t->m_dueMs == dueAt[i]) {
                m_running = dueAt[i];
                t->fire(dueAt[i], now);
            }
        }
        m_running = 0;
    }
    // Timers made due meanwhile for this frame or before run on the next turn.
    m_armedFor = 0;
    rearm();
}

} // namespace quorvane
