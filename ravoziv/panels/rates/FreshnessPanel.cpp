// The shared body of the small freshness panels; see FreshnessPanel.h.
#include "panels/rates/FreshnessPanel.h"

#include <QPainter>
#include <QTimer>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

// Fetches one document for a subclass, keeps the state of the feed and paints the frame around the
// subclass's own content. A good reply goes through readDocument, whose answer decides whether
// there is data to show, while a failure leaves that answer and the time of the last good reply
// alone. A subclass calls paintFrame first when it paints and goes on only when the result is not
// negative.
FreshnessPanel::FreshnessPanel(EngineHandle* engine, const QString& path, int refreshMs, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_path(path), m_fetcher(new PanelDataFetcher(this)),
      m_refreshTimer(new QTimer(this)), m_statusText(QStringLiteral("Loading\u2026")) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &FreshnessPanel::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &FreshnessPanel::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &FreshnessPanel::refresh);
    m_refreshTimer->start(refreshMs);
    refresh();
}

int FreshnessPanel::refreshIntervalMs() const { return m_refreshTimer->interval(); }

void FreshnessPanel::refresh() { m_fetcher->fetch(m_path, 9000); }

void FreshnessPanel::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root || root->isEmpty()) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    // The answer replaces the old one, so a valid document with nothing to show brings the empty
    // note back even after earlier data.
    m_hasData = readDocument(*root);
    m_statusText = feed::replyStatus(m_hasData);
    // Stamped for a readable reply even when it gave nothing to show. The paint passes this stamp
    // and the last error on together.
    m_lastGood = OwnStamp::now();
    m_lastError.clear();
    markContentDirty();
}

void FreshnessPanel::onFetchFailed(const QString& error) {
    m_lastError = error;
    m_statusText = feed::failureWord(m_hasData);
    markContentDirty();
}

int FreshnessPanel::paintFrame(QPainter& p, const QRect& rect, const Frame& frame, const QColor& background) {
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The widget is marked opaque, so Qt does not clear it and this fill has to cover the old
    // picture.
    p.fillRect(rect, background);
    dense::StatusText status{m_statusText, kTextMuted};
    if (m_hasData || frame.freshnessAlways)
        status = dense::freshnessStatus(m_lastGood, m_hasData, m_lastError);
    const int y0 =
        dense::panelHeader(p, W, QString::fromLatin1(frame.title), status.text, status.colour, QString(), false);
    if (m_hasData)
        return y0;
    // Reached only without data, so the status tells a failed feed from one still awaited.
    const bool offline = m_statusText == QLatin1String("OFFLINE");
    const QString note =
        offline ? (frame.translateOfflineNote ? tr_(frame.offlineNote) : QString::fromUtf8(frame.offlineNote))
                : QString::fromUtf8(frame.waitingNote);
    dense::honestEmpty(p, QRect(QPoint(16, y0), QPoint(W - 17, H - 1)), note);
    return -1;
}

} // namespace quorvane
