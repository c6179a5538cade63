// The shared body of the ranked tables; see RankedTablePanel.h.
#include "panels/positioning/RankedTablePanel.h"

#include <QPainter>
#include <QTimer>

#include "core/Theme.h"
#include "core/Translation.h"
#include "render/dense.h"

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
    m_feed.replied(hasRows());
    markContentDirty();
}

void RankedTablePanel::onFetchFailed(const QString& error) {
    m_feed.failed(error, hasRows());
    markContentDirty();
}

int RankedTablePanel::paintFrame(QPainter& p, const QRect& rect, const char* title, const char* unavailable,
                                 const char* waitingNote) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBg);
    const dense::StatusText status = m_feed.header(hasRows());
    const int top = dense::panelHeader(p, W, QString::fromUtf8(title), status.text, status.colour);
    if (hasRows())
        return top;
    // The failure's reason is the network's own words, shown in the trader's language where they
    // have a row; the composed note is painted as it is.
    const QString note =
        m_feed.offline() ? tr_(unavailable).arg(trShown(feed::failureTextOf(m_feed.status))) : tr_(waitingNote);
    dense::honestEmpty(p, QRect(QPoint(16, top), QPoint(W - 16, H)), note, true);
    return -1;
}

} // namespace quorvane
