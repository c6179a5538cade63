// The shared body of the flashing lists; see FlashingListPanel.h.
#include "panels/positioning/FlashingListPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "panels/filings/filings.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

// The path is kept as a bare pointer, so it must outlive the panel, as a string literal or static
// constant does. Fetcher and timer are children of the widget and go with it.
FlashingListPanel::FlashingListPanel(EngineHandle* engine, const char* path, int refreshMs, double flashThreshold,
                                     QWidget* parent)
    : QWidget(parent), m_engine(engine), m_path(path), m_flashThreshold(flashThreshold),
      m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)), m_flashes(this, [this] { update(); }) {
    setMinimumSize(380, 240);
    // Qt no longer clears the background before a paint, so paintPanel has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FlashingListPanel::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FlashingListPanel::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FlashingListPanel::refresh);
    m_refreshTimer->start(refreshMs);
    // The subclass is not built yet, but the answer arrives from the event loop, long after.
    refresh();
}

int FlashingListPanel::refreshIntervalMs() const { return m_refreshTimer->interval(); }

void FlashingListPanel::refresh() { m_fetcher->fetch(QString::fromLatin1(m_path), 9000); }

// A reply that is not an object leaves through the failure path before readDocument runs, so the
// rows of the last good reply stay on screen.
void FlashingListPanel::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // Must come before hasRows is asked below, because this call replaces the rows that hasRows
    // reports on.
    const Keyed keyed = readDocument(*root);
    // Read once, so all flashes of one reply start at the same moment and fade together.
    const int64_t now = fixedOrWallNowMs();
    for (const auto& [symbol, value] : keyed)
        m_flashes.note(symbol, value, m_flashThreshold, now);
    if (m_flashes.anyRecorded())
        m_flashes.startTimer();
    m_feed.replied(hasRows());
    update();
}

void FlashingListPanel::onFetchFailed(const QString& error) {
    m_feed.failed(error, hasRows());
    update();
}

void FlashingListPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPanel(p, width(), height());
}

void FlashingListPanel::paintPanel(QPainter& p, int w, int h) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRect(0, 0, w, h), kBg);
    // The click boxes belong to one painting and are rebuilt as rows are drawn. Cleared before the
    // empty case returns, they leave no clickable ghosts of earlier rows.
    m_hits.clear();
    const int64_t now = fixedOrWallNowMs();
    const Frame f = frame();
    // Live rows show their age; a stale or failed feed its status word, muted.
    const dense::StatusText status = hasRows() && m_feed.live()
                                         ? dense::freshnessStatus(m_feed.lastOk, true, m_feed.lastError)
                                         : dense::StatusText{m_feed.status, kTextMuted};
    const int top = dense::panelHeader(p, w, QString::fromLatin1(f.title), status.text, status.colour);
    if (!hasRows()) {
        dense::honestEmpty(p, filings::span(16, top, w - 17, h - 1),
                           m_feed.emptyNote(QString::fromLatin1(f.waitingNote)));
        // paintBody is therefore called only when there are rows.
        return;
    }
    paintBody(p, w, h, top, now);
}

void FlashingListPanel::paintRowBackground(QPainter& p, const QRect& row, int index, const QString& symbol,
                                           int64_t nowMs) {
    dense::flashRow(p, row, index, m_flashes.endMs(symbol), flashSign(symbol), nowMs);
    // Only rows actually painted get a box, so one cut off for lack of height cannot be clicked.
    m_hits.append({row, symbol});
}

void FlashingListPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The first box holding the point decides and ends the search; a row without a symbol sends
    // nothing.
    for (const auto& [box, symbol] : m_hits) {
        if (box.contains(at)) {
            if (!symbol.isEmpty())
                emit symbolActivated(symbol);
            break;
        }
    }
}

} // namespace quorvane
