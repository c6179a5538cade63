#include "panels/scanners/FeedPanel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMouseEvent>

#include <algorithm>

#include "core/Theme.h"
#include "data/PanelDataFetcher.h"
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

namespace feed_panel {

bool breaksLine(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A text with a line break, tab or other control character as one line, its words apart.
QJsonValue oneLine(const QJsonValue& value) {
    if (value.isString()) {
        QString text = value.toString();
        if (std::none_of(text.cbegin(), text.cend(), breaksLine))
            return value;
        for (QChar& c : text)
            if (breaksLine(c))
                c = QLatin1Char(' ');
        return text.simplified();
    }
    if (value.isArray()) {
        QJsonArray list = value.toArray();
        for (auto it = list.begin(); it != list.end(); ++it)
            *it = oneLine(*it);
        return list;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = oneLine(it.value());
        return object;
    }
    return value;
}

// Whether a body may carry such a character inside a text: JSON writes the controls escaped
// ("\n", "\u0007"), the two separators raw or escaped. Most replies carry none and go on as
// they came, read where the fetcher read them.
bool mayBreakLines(const QByteArray& body) {
    for (const char* mark :
         {"\\n", "\\r", "\\t", "\\b", "\\f", "\\u00", "\\u202", "\xe2\x80\xa8", "\xe2\x80\xa9", "\x7f"})
        if (body.contains(mark))
            return true;
    return false;
}

} // namespace feed_panel

void FeedPanel::onFetched(const QByteArray& sent) {
    // Every row of these panels is one line of its table: a service text with a line break in it
    // would be laid out as two half-lines clipped into the row's band.
    QByteArray cleaned;
    if (feed_panel::mayBreakLines(sent)) {
        const QJsonDocument doc = PanelDataFetcher::replyDocument(sent);
        if (doc.isObject())
            cleaned = QJsonDocument(feed_panel::oneLine(doc.object()).toObject()).toJson(QJsonDocument::Compact);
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
