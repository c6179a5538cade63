// The filings panels' shared helpers; see filings.h.
#include "panels/filings/filings.h"

#include <QTimer>

#include "panels/kit/FeedStatus.h"
#include "selftest/FixedClock.h"

namespace quorvane::filings {

// The error is written only on failure; on success it keeps whatever it held, so clearing an old
// message is left to the caller.
std::optional<QJsonObject> replyOrBadJson(const QByteArray& bytes, QString& error) {
    auto root = feed::replyObject(bytes);
    if (!root)
        error = feed::badJsonText();
    return root;
}

bool shotRun() {
    return qEnvironmentVariableIsSet("QUORVANE_PANELSHOT") || qEnvironmentVariableIsSet("QUORVANE_PRESETWS");
}

Transition::Transition(QObject* owner, int durationMs, std::function<void()> changed, std::function<void()> finished)
    : m_timer(new QTimer(owner)), m_durationMs(durationMs), m_changed(std::move(changed)),
      m_finished(std::move(finished)) {
    m_timer->setInterval(16);
    // The lambda holds this object's address, so a Transition must stay where it was built for as
    // long as the owner's timer can fire.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { tick(); });
}

void Transition::start() {
    m_startMs = fixedOrWallNowMs();
    m_progress = 0.0;
    if (!m_timer->isActive())
        m_timer->start();
    m_changed();
}

void Transition::pin(double progress) {
    m_timer->stop();
    m_progress = progress;
    m_changed();
}

bool Transition::running() const { return m_timer->isActive(); }

void Transition::tick() {
    // With a duration of 400 ms, a tick 100 ms after the start gives 0.25.
    m_progress = std::clamp(double(fixedOrWallNowMs() - m_startMs) / m_durationMs, 0.0, 1.0);
    // The finished callback runs before the last changed call, so that call already sees what it
    // did.
    if (m_progress >= 1.0) {
        m_timer->stop();
        if (m_finished)
            m_finished();
    }
    m_changed();
}

} // namespace quorvane::filings
