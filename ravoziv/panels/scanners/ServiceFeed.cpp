// No request-in-flight flag: a new request supersedes an older one, whose reply the fetcher
// drops. Failures schedule nothing beyond the first-reply retry: the fetcher has already retried.
#include "panels/scanners/ServiceFeed.h"

#include <QTimer>
#include <QWidget>

#include "data/PanelDataFetcher.h"
#include "selftest/FixedClock.h"

namespace quorvane {

// The spec is held by reference and must outlive the feed. The retry timer exists only when the
// spec asks for it, so other methods test m_retry for null.
ServiceFeed::ServiceFeed(const FeedSpec& spec, QWidget* host)
    : QObject(host), m_spec(spec), m_host(host), m_status(QString::fromUtf8(spec.initialStatus)) {
    m_fetcher = new PanelDataFetcher(host);
    m_timer = new QTimer(host);
    connect(m_timer, &QTimer::timeout, this, &ServiceFeed::onTimeout);
    if (m_spec.retryUntilFirstGood) {
        m_retry = new QTimer(host);
        m_retry->setSingleShot(true);
        m_retry->setInterval(kFeedRetryBeforeFirstGoodMs);
        connect(m_retry, &QTimer::timeout, this, [this] {
            // Checked again when the timer fires, so a good reply makes a leftover retry harmless.
            if (!m_everGood)
                fetch();
        });
    }
}

// The timer runs for each polling kind, hidden or not; visibility is tested when it fires. Except
// for a gated panel, the first request goes out at once.
void ServiceFeed::start() {
    m_timer->start(m_spec.intervalMs);
    if (m_spec.polling == FeedPolling::Gated) {
        // A dock is normally built hidden, so its first request comes with its first show.
        if (m_host->isVisible())
            fetch();
    } else {
        fetch();
    }
}

void ServiceFeed::fetch() { m_fetcher->fetch(QString::fromUtf8(m_spec.path), m_spec.timeoutMs); }

void ServiceFeed::refresh() {
    if (m_spec.polling == FeedPolling::Gated && !m_host->isVisible())
        return;
    fetch();
}

void ServiceFeed::onTimeout() {
    switch (m_spec.polling) {
    case FeedPolling::Gated:
    case FeedPolling::Ungated:
        refresh();
        return;
    case FeedPolling::ListPanel:
        if (m_host->isVisible())
            fetch();
        return;
    case FeedPolling::Ticked: {
        // With everyTicks at 60, before runs from 0 to 59 and the 60th tick asks. The count
        // restarts even if the panel is hidden and no request is made.
        const int before = m_ticks++;
        if (before >= m_spec.everyTicks - 1) {
            m_ticks = 0;
            if (m_host->isVisible())
                fetch();
        }
        emit ticked();
        return;
    }
    }
}

void ServiceFeed::shown() {
    switch (m_spec.showFetch) {
    case FeedShowFetch::None:
        // Until the first good reply a long-interval panel asks whenever it is brought forward.
        if (m_spec.retryUntilFirstGood && !m_everGood)
            fetch();
        return;
    case FeedShowFetch::WhenVisible:
        if (m_host->isVisible())
            fetch();
        return;
    case FeedShowFetch::Always:
        fetch();
        return;
    case FeedShowFetch::ResetTicks:
        // Makes the next timed request count from this show.
        m_ticks = 0;
        fetch();
        return;
    }
}

// A readable reply that is not live still counts as good and ends the retries. isLive() compares
// the status text, so the live case must store exactly kFeedLive.
void ServiceFeed::replied(bool live) {
    m_status = live ? kFeedLive : QString::fromUtf8(m_spec.emptyWord);
    m_lastGood = OwnStamp::now();
    m_lastError.clear();
    m_everGood = true;
    if (m_retry)
        m_retry->stop();
}

// Leaves m_lastGood alone, so the age of the held rows can still be told.
void ServiceFeed::failed(const QString& error, bool rowsHeld) {
    m_lastError = error;
    switch (m_spec.wording) {
    case FeedWording::A:
        m_status = (rowsHeld ? QStringLiteral("STALE \u2014 %1") : QStringLiteral("OFFLINE \u2014 %1")).arg(error);
        break;
    case FeedWording::B:
        // The error is passed as an argument to "%s", so a percent sign in it is not read as a
        // format.
        qWarning("%s",
                 QString::fromUtf8(m_spec.logFormat).replace(QLatin1String("%s"), error).toLocal8Bit().constData());
        m_status = rowsHeld ? QStringLiteral("STALE \u2014 RETRYING") : QStringLiteral("OFFLINE \u2014 RETRYING");
        break;
    case FeedWording::C:
        m_status = rowsHeld ? QStringLiteral("STALE") : QStringLiteral("OFFLINE");
        break;
    }
    // The timer is single-shot, so each failure before the first good reply arms it again. A retry
    // already waiting is not pushed back.
    if (m_retry && !m_everGood && !m_retry->isActive())
        m_retry->start();
}

} // namespace quorvane
