// The order-flow windows' poll of their symbol's profile history; see ProfileHistoryPoll.h.
#include "orderflow/flowkit/ProfileHistoryPoll.h"

#include "core/Logging.h"
#include "data/LiveChartFetcher.h"
#include "data/TpoSharedPoller.h"
#include "market/SteadyClock.h"

#include <QString>
#include <QTimer>
#include <QWidget>

namespace quorvane {
namespace {

// Keeps one window's profile history fresh through the poller it shares with others. A timer tick
// leads to a request only if the window shows and the last answer is old; the poller's signals
// then set the answer time and the failure flag. Since those signals are matched by symbol alone,
// an answer another window asked for counts here too.
constexpr int kPollEveryMs = 5000;
// Shorter than the timer's interval on purpose: an answer arriving 300 ms after a tick is 4700 ms
// old at the next one, and with a limit of 5000 that tick would be skipped.
constexpr qint64 kOldAfterMs = 4000;
constexpr int kHistoryBars = 500;
constexpr int kHistoryDays = 5;

} // namespace

ProfileHistoryPoll::ProfileHistoryPoll(QWidget* window, const QString* symbol, bool* dirty, const char* name)
    : QObject(window), m_window(window), m_symbol(symbol), m_dirty(dirty), m_name(name), m_timer(new QTimer(this)) {
    m_timer->setInterval(kPollEveryMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_window->isVisible())
            requestIfOld();
    });
    LiveChartFetcher* poller = tpoSharedPoller();
    connect(poller, &LiveChartFetcher::historyArrived, this, &ProfileHistoryPoll::onAnswer);
    connect(poller, &LiveChartFetcher::historyFailed, this, &ProfileHistoryPoll::onFailure);
    m_timer->start();
    // The first request once the window's construction is done (its symbol set).
    QTimer::singleShot(0, this, [this] {
        if (m_enabled && !m_symbol->isEmpty())
            request();
    });
}

void ProfileHistoryPoll::setEnabled(bool enabled) {
    m_enabled = enabled;
    // Starting a running timer begins its interval anew, and no request goes out until it fires.
    if (enabled)
        m_timer->start();
    else
        m_timer->stop();
}

void ProfileHistoryPoll::restart() {
    // Zero counts as old, so the previous symbol's answer cannot hold back the new symbol's polls.
    m_lastMs = 0;
    m_failed = false;
    if (m_enabled)
        request();
}

void ProfileHistoryPoll::requestIfOld() {
    if (m_enabled && !m_symbol->isEmpty() && old())
        request();
}

void ProfileHistoryPoll::markAnswered() {
    if (!cachedOnly())
        m_lastMs = steadyClockMs();
}

bool ProfileHistoryPoll::cachedOnly() const {
    return tpoSharedPoller()->holdsCachedOnly(*m_symbol, QStringLiteral("tpo"));
}

void ProfileHistoryPoll::request() { tpoSharedPoller()->fetchTpoHistory(*m_symbol, kHistoryBars, kHistoryDays); }

bool ProfileHistoryPoll::old() const { return m_lastMs < 1 || steadyClockMs() - m_lastMs >= kOldAfterMs; }

void ProfileHistoryPoll::onAnswer(const QString& symbol) {
    // The disk cache's history shows at once, but dates nothing: the window says it is stale
    // until the service answers.
    if (symbol.compare(*m_symbol, Qt::CaseInsensitive) != 0 || cachedOnly())
        return;
    m_lastMs = steadyClockMs();
    // Only the end of a failure marks the window dirty here; an ordinary answer just moves the
    // time.
    if (m_failed) {
        m_failed = false;
        *m_dirty = true;
    }
}

void ProfileHistoryPoll::onFailure(const QString& symbol, const QString& error) {
    // Further failures are dropped until an answer or a restart clears the flag, so one outage
    // logs one line. The last answer's time stays as it was.
    if (symbol.compare(*m_symbol, Qt::CaseInsensitive) != 0 || m_failed)
        return;
    m_failed = true;
    logFormatted(LogLevel::Info, "{}: (symbol,tpo) poll failed for {}: {}", m_name, m_symbol->toStdString(),
                 error.toStdString());
    *m_dirty = true;
}

} // namespace quorvane
