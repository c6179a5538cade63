// The regulatory wire; see RegulatoryWindow.h. Its frame is the wires' (panels/scanners/wire.h).
#include "panels/rates/RegulatoryWindow.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"

namespace quorvane {

// Fetches the list of documents on a timer, keeps it as rows and paints them as a table that can
// be clicked. refresh starts a fetch, whose signals end in onFetched or onFetchFailed; both set
// the status text and ask for a repaint. paintContent also records the band and link of the rows
// it draws in m_linkHits, which mousePressEvent looks up, so a click is matched against the last
// painted layout.
RegulatoryWindow::RegulatoryWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    setMinimumSize(440, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &RegulatoryWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &RegulatoryWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &RegulatoryWindow::refresh);
    m_refreshTimer->start(1800000);
    // The timer first fires after 30 minutes, so the first request is made here, once the signals
    // are connected.
    refresh();
}

void RegulatoryWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

QColor RegulatoryWindow::kindColour(const QString& kind) {
    if (kind == QLatin1String("sec"))
        return kLong;
    if (kind == QLatin1String("proposed"))
        return QColor(0xC9, 0x90, 0x33);
    if (kind == QLatin1String("rule"))
        return kAccent;
    return kTextMuted;
}

void RegulatoryWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    // An unreadable reply takes the failure path, which leaves the rows already held in place.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    // A missing "items", or one that is no array, reads as an empty array: the loop is skipped and
    // the old rows are replaced by none.
    for (const QJsonValue& value : root->value(QLatin1String("items")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.title = o.value(QLatin1String("title")).toString();
        // The title is the one field a row must have; the others may be empty, and an unknown kind
        // is painted muted.
        if (row.title.isEmpty())
            continue;
        row.date = o.value(QLatin1String("date")).toString();
        row.agency = o.value(QLatin1String("agency")).toString();
        row.kind = o.value(QLatin1String("kind")).toString();
        row.link = o.value(QLatin1String("link")).toString();
        rows.append(row);
    }
    m_rows = rows;
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    markContentDirty();
}

void RegulatoryWindow::onFetchFailed(const QString& error) {
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void RegulatoryWindow::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The position is fractional, so it is rounded to the nearest pixel: 12.6 looks up 13.
    const QString link = m_linkHits.linkAt(QPoint(int(std::round(at.x())), int(std::round(at.y()))));
    if (!link.isEmpty())
        feed::openWebLink(link);
    // Accepted even when no link was hit, so the press does not travel on to the parent widget.
    event->accept();
}

void RegulatoryWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Cleared before the early return below, or rows no longer shown would still answer clicks.
    m_linkHits.clear();
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("REGULATORY WIRE"), m_statusText, wire::statusColour(m_statusText));
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect,
                          m_statusText.startsWith(QLatin1String("OFFLINE"))
                              ? m_statusText
                              : QStringLiteral(QT_TR_NOOP("Awaiting regulatory feed\u2026")),
                          9.5);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    wire::heading(p, side, 10, 55, tr_("Date"));
    wire::heading(p, side, 60, 107, tr_("Agency"));
    wire::heading(p, side, 112, W - 11, tr_("Document"));
    wire::rule(p, wire::kRuleY, W);

    const QFont body = wire::font(wire::baseFont(), 9, 400);
    const QFont bold = wire::font(wire::baseFont(), 9, 700);
    // Painting stops at the first row that does not fit the height; the rows after it are neither
    // drawn nor clickable.
    for (int i = 0; i < m_rows.size() && wire::rowFits(i, H); ++i) {
        const Row& r = m_rows.at(i);
        const QRect band = wire::rowBand(i, W);
        wire::zebra(p, band, i);
        m_linkHits.add(band, r.link);
        const int top = band.top();
        const int bottom = band.bottom();
        wire::cell(p, side, wire::box(10, top, 55, bottom), r.date, kTextMuted, body);
        if (!r.agency.isEmpty())
            wire::cell(p, side, wire::box(60, top, 107, bottom), r.agency, kindColour(r.kind), bold, Qt::AlignLeft, 48);
        wire::cell(p, side, wire::box(112, top, W - 11, bottom), r.title, kTextPrimary, body, Qt::AlignLeft, W - 126);
    }
}

} // namespace quorvane
