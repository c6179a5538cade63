// The shared body of the ranked tables; see RankedTablePanel.h.
#include "panels/positioning/RankedTablePanel.h"

#include <QTimer>

#include "data/PanelDataFetcher.h"
#include "selftest/FixedClock.h"

namespace quorvane {

RankedTablePanel::RankedTablePanel(EngineHandle* engine, const char* path, int refreshMs, Asks asks,
                                   const QSize& minimum, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_path(path), m_asks(asks), m_fetcher(new PanelDataFetcher(this)),
      m_refreshTimer(new QTimer(this)) {
    setMinimumSize(minimum);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &RankedTablePanel::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &RankedTablePanel::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &RankedTablePanel::refresh);
    m_refreshTimer->start(refreshMs);
    // The subclass is not built yet, but the answer arrives from the event loop, long after.
    refresh();
}

int RankedTablePanel::refreshIntervalMs() const { return m_refreshTimer->interval(); }

void RankedTablePanel::refresh() {
    if (m_asks == Asks::WhileShown)
        feed::fetchWhenVisible(*this, *m_fetcher, QString::fromLatin1(m_path));
    else
        m_fetcher->fetch(QString::fromLatin1(m_path), 9000);
}

void RankedTablePanel::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    if (m_asks == Asks::WhileShown)
        refresh();
}

void RankedTablePanel::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    readDocument(*root);
    m_feed.replied(hasRows(), fixedOrWallNowMs());
    markContentDirty();
}

void RankedTablePanel::onFetchFailed(const QString& error) {
    m_feed.failed(error, hasRows());
    markContentDirty();
}

} // namespace quorvane
