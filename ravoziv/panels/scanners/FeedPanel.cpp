#include "panels/scanners/FeedPanel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/ServiceFeed.h"

namespace quorvane {

FeedPanel::FeedPanel(const FeedSpec& spec, EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(spec.minWidth, spec.minHeight);
    // Every pixel is painted by the panel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (spec.pointingHand)
        setCursor(Qt::PointingHandCursor);
    m_feed = new ServiceFeed(spec, this);
    connect(m_feed->fetcher(), &PanelDataFetcher::fetched, this, &FeedPanel::onFetched);
    // The status line has room for a word, not for the network layer's whole sentence.
    connect(m_feed->fetcher(), &PanelDataFetcher::failed, this,
            [this](const QString&) { onFetchFailed(m_feed->fetcher()->lastFailureWord()); });
}

void FeedPanel::startFeed() { m_feed->start(); }

QString FeedPanel::status() const { return m_feed->status(); }

QString FeedPanel::headerStatus() const { return m_feed->status(); }

QColor FeedPanel::headerStatusColour() const { return m_feed->isLive() ? kLedLive : kTextMuted; }

void FeedPanel::refresh() { m_feed->refresh(); }

void FeedPanel::onFetched(const QByteArray& sent) {
    // Every row of these panels is one line of its table: a service text with a line break in it
    // would be laid out as two half-lines clipped into the row's band.
    QByteArray cleaned;
    if (feed::mayBreakLines(sent)) {
        const QJsonDocument doc = PanelDataFetcher::replyDocument(sent);
        if (doc.isObject())
            cleaned = QJsonDocument(feed::oneLineTexts(doc.object()).toObject()).toJson(QJsonDocument::Compact);
    }
    const QByteArray& body = cleaned.isEmpty() ? sent : cleaned;
    bool live = false;
    if (!adoptReply(body, &live)) {
        onFetchFailed(QJsonDocument::fromJson(body).isObject() ? kFeedBadReply : QStringLiteral("bad json"));
        return;
    }
    m_feed->replied(live);
    markContentDirty();
}

void FeedPanel::onFetchFailed(const QString& error) {
    m_feed->failed(error, rowCount() > 0);
    markContentDirty();
}

void FeedPanel::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    m_feed->shown();
}

void FeedPanel::addHit(const QRect& band, const QString& symbol) {
    if (!symbol.isEmpty())
        m_hits.append({band, symbol});
}

void FeedPanel::paintContent(QPainter& painter, const QRect& rect) {
    m_hits.clear();
    paintFeed(painter, rect);
}

void FeedPanel::rowPicked(const QString&) {}

void FeedPanel::pressMissed(QMouseEvent*) {}

void FeedPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (const auto& [band, symbol] : m_hits) {
        if (band.contains(at)) {
            rowPicked(symbol);
            return;
        }
    }
    pressMissed(event);
}

QString FeedPanel::offlineOr(const QString& emptyWords) const {
    const QString now = status();
    return now.startsWith(QLatin1String("OFFLINE")) ? now : emptyWords;
}

} // namespace quorvane
