// The reveal clock; see TraceRun.h.
#include "render/TraceRun.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "core/Theme.h"
#include "render/PerfPanel.h"
#include "render/trace.h"
#include "selftest/FixedClock.h"

namespace quorvane::trace {

// Turns clock time into reveal factors: start() notes the time and runs a timer, each tick()
// stores the share of the duration gone by as progress, and reveal() converts that back to elapsed
// milliseconds and eases it per element. What is painted therefore moves with the stored progress,
// not with the time of the paint.
double easeOutCubic(double a) {
    const double c = 1.0 - std::clamp(a, 0.0, 1.0);
    return 1.0 - c * c * c;
}

double revealAt(double elapsedMs, double startMs, double lengthMs) {
    // Written so that a zero, negative or NaN length becomes a plain step and is never divided by.
    // Otherwise, 100 ms into a 400 ms element gives a = 0.25 and a factor of about 0.58.
    if (!(lengthMs > 0))
        return elapsedMs >= startMs ? 1.0 : 0.0;
    return easeOutCubic((elapsedMs - startMs) / lengthMs);
}

QColor revealTint(const QColor& settled, double reveal) {
    const double k = 1.0 - reveal;
    return QColor(int(settled.red() + (kAccent.red() - settled.red()) * k),
                  int(settled.green() + (kAccent.green() - settled.green()) * k),
                  int(settled.blue() + (kAccent.blue() - settled.blue()) * k));
}

TraceRun::TraceRun(QWidget* owner, std::function<void(double)> onTick) : m_owner(owner), m_onTick(std::move(onTick)) {}

namespace {

void repaint(QWidget* owner) {
    // A PerfPanel paints from its cached pixmap, so update() alone would show the old picture
    // again.
    if (auto* panel = qobject_cast<PerfPanel*>(owner))
        panel->markContentDirty();
    owner->update();
}

} // namespace

bool TraceRun::start(double durationMs) {
    m_durationMs = durationMs;
    double pinned = 1.0;
    if (harnessPinned(&pinned)) {
        m_progress = pinned;
        if (m_timer)
            m_timer->stop();
        repaint(m_owner);
        return false;
    }
    m_startMs = fixedOrWallNowMs();
    m_progress = 0.0;
    if (!m_timer) {
        m_timer = new QTimer(m_owner);
        m_timer->setInterval(16);
        // The lambda holds this run by address, so the run must stay in place as long as the timer
        // can fire.
        QObject::connect(m_timer, &QTimer::timeout, m_owner, [this] { tick(); });
    }
    if (!m_timer->isActive())
        m_timer->start();
    repaint(m_owner);
    return true;
}

void TraceRun::tick() {
    const double t = m_durationMs > 0 ? double(fixedOrWallNowMs() - m_startMs) / m_durationMs : 1.0;
    m_progress = std::clamp(t, 0.0, 1.0);
    if (m_onTick)
        m_onTick(m_progress);
    if (m_progress >= 1.0 && m_timer)
        m_timer->stop();
    repaint(m_owner);
}

void TraceRun::pin(double phase) {
    if (m_timer)
        m_timer->stop();
    m_progress = std::clamp(phase, 0.0, 1.0);
    repaint(m_owner);
}

bool TraceRun::settled() const { return captureMode() || m_progress >= 1.0; }

bool TraceRun::timerActive() const { return m_timer && m_timer->isActive(); }

double TraceRun::reveal(double startMs, double lengthMs) const {
    return settled() ? 1.0 : revealAt(elapsedMs(), startMs, lengthMs);
}

} // namespace quorvane::trace
