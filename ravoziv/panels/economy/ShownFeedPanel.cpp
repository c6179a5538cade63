// The shown-only feed body; see ShownFeedPanel.h.
#include "panels/economy/ShownFeedPanel.h"

#include <QTimer>

#include <algorithm>

#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"

namespace quorvane {

// Three timers drive the panel: the repeating refresh timer and the single-shot retry timer both
// lead to refresh(), while the tick timer only marks the content for repainting. The fetcher's two
// signals go to slots that are pure virtual here, so the subclass handles each outcome. Its
// handlers have to call failed() and replied(), because the retry is armed and cancelled nowhere
// else.
ShownFeedPanel::ShownFeedPanel(EngineHandle* engine, const Feed& feed, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_feed(feed), m_fetcher(new PanelDataFetcher(this)),
      m_refreshTimer(new QTimer(this)), m_tickTimer(new QTimer(this)), m_retryTimer(new QTimer(this)) {
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &ShownFeedPanel::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &ShownFeedPanel::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &ShownFeedPanel::refresh);
    m_refreshTimer->start(feed.refreshMs);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &ShownFeedPanel::refresh);
    // The header's age text stays current, shown or not.
    connect(m_tickTimer, &QTimer::timeout, this, [this] { markContentDirty(); });
    m_tickTimer->start(1000);
    refresh();
}

void ShownFeedPanel::refresh() {
    feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(m_feed.path), kTimeoutMs);
}

void ShownFeedPanel::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

QString ShownFeedPanel::failed(const QString& message) {
    const QString shown =
        m_fetcher->lastHttpStatus() == 502 ? QString::fromLatin1(m_feed.upstreamUnavailable) : message;
    // A running countdown is left alone, since start() would begin it again: failures at 0 s and
    // 30 s still retry at 60 s.
    if (!m_retryTimer->isActive())
        m_retryTimer->start();
    return shown;
}

ShownFeedPanel::RowMetrics ShownFeedPanel::rowsIn(int avail, int n) {
    RowMetrics m;
    if (n <= 0)
        return m;
    // Ten rows in 150 pixels get 15 each; in 100 pixels they stop at 13 and 7 fit.
    m.rowH = avail >= 16 * n ? 16 : std::max(avail / n, 13);
    m.fit = std::max(avail / m.rowH, 0);
    // fit may exceed n: 320 pixels hold 20 rows, but ten rows show 10.
    m.shown = std::min(m.fit, n);
    return m;
}

QString ShownFeedPanel::RowMetrics::cutNote(int total) const {
    // Translated here: the footer it starts is filled with data and painted as it is.
    return fit < total ? tr_("showing %1/%2 - ").arg(fit).arg(total) : QString();
}

void ShownFeedPanel::replied() { m_retryTimer->stop(); }

} // namespace quorvane
