// The central-bank speech stream; see CentralBankWindow.h.
#include "panels/rates/CentralBankWindow.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "data/PanelDataFetcher.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

// Fetches central-bank speeches, lists them by date, speaker and topic, and opens a speech's link
// when its row is clicked. The timer calls refresh, and onFetched or onFetchFailed updates the
// state that paintContent draws. Painting also records the link area of each row it draws, and
// mousePressEvent looks the click up there, so clicks follow what was last painted. The header's
// status comes from the last fetch time and the error text, while m_statusText supplies the
// message for an empty panel.
CentralBankWindow::CentralBankWindow(EngineHandle* engine, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_fetcher(new PanelDataFetcher(this)), m_refreshTimer(new QTimer(this)),
      m_statusText(feed::connectingText()) {
    // The speech column elides; at 420 px the panel stood wider than the opening desk's column
    // and its feed tag, at the header's right end, was cut behind the dock's scroll.
    setMinimumSize(320, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    connect(m_fetcher, &PanelDataFetcher::fetched, this, &CentralBankWindow::onFetched);
    connect(m_fetcher, &PanelDataFetcher::failed, this, &CentralBankWindow::onFetchFailed);
    connect(m_refreshTimer, &QTimer::timeout, this, &CentralBankWindow::refresh);
    // Thirty minutes in milliseconds; the call to refresh below covers the wait before the first
    // tick.
    m_refreshTimer->start(1800000);
    refresh();
}

void CentralBankWindow::refresh() { m_fetcher->fetch(QString::fromLatin1(kPath), 9000); }

void CentralBankWindow::onFetched(const QByteArray& bytes) {
    const auto root = feed::replyObject(bytes);
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    for (const QJsonValue& value : root->value(QLatin1String("speeches")).toArray()) {
        const QJsonObject o = value.toObject();
        Row row;
        row.topic = o.value(QLatin1String("topic")).toString();
        // A speech needs a topic, the text its row is about. Speaker, date and link may be empty,
        // and a row without a link is still listed.
        if (row.topic.isEmpty())
            continue;
        row.speaker = o.value(QLatin1String("speaker")).toString();
        row.date = o.value(QLatin1String("date")).toString();
        row.link = o.value(QLatin1String("link")).toString();
        rows.append(row);
    }
    m_rows = rows;
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    // Stamped for any readable reply, even one without speeches. A failure does not touch it, so
    // the header can still tell when the feed last answered.
    m_lastFetch = OwnStamp::now();
    // The header's status is built from this text on each paint, so an error left here would
    // outlive the failure that caused it.
    m_errorText.clear();
    markContentDirty();
}

void CentralBankWindow::onFetchFailed(const QString& error) {
    // The bare error is kept for the header, which builds its own status from it, apart from the
    // worded one in m_statusText.
    m_errorText = error;
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), error, feed::Separator::EmDash);
    markContentDirty();
}

void CentralBankWindow::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The event gives fractional coordinates and the lookup takes whole pixels, so they are
    // rounded to the nearest: 10.6 becomes 11, where a plain cast would give 10.
    const QString link = m_linkHits.linkAt(QPoint(int(std::round(at.x())), int(std::round(at.y()))));
    if (!link.isEmpty())
        feed::openWebLink(link);
    // Accepted whether or not a link was found, so a press on this panel is not passed on to its
    // parent.
    event->accept();
}

void CentralBankWindow::paintContent(QPainter& p, const QRect& rect) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(rect, kBgCard);
    // Cleared before the early return for an empty list, so links from an earlier paint cannot be
    // opened where no row is drawn. Without it each repaint would also add the same rows again.
    m_linkHits.clear();
    const int W = rect.width();
    const int H = rect.height();

    const dense::StatusText status =
        dense::freshnessStatus(m_lastFetch, !m_rows.isEmpty(), m_errorText);
    const int y0 = dense::panelHeader(p, W, QStringLiteral("CENTRAL BANK MONITOR"), status.text, status.colour);
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, rates::span(16, y0, W - 17, H - 1),
                           m_statusText.startsWith(QLatin1String("OFFLINE")) ? m_statusText
                                                                             : tr_("Awaiting central-bank feed\u2026"));
        return;
    }

    // Placed left to right once; an Arabic desk reads the table from the right, date first.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const int y1 = dense::sectionBanner(p, 10, y0 + 4, W - 20, QStringLiteral("POLICY SPEECH STREAM"), 15);
    // Taken once, before the painter's font is changed below, so the heading and body fonts share
    // one family and differ in weight and size.
    const QFont base = p.font();
    QFont bold = base;
    bold.setWeight(QFont::Bold);
    bold.setPointSizeF(8);
    p.setFont(bold);
    p.setPen(kAccentDim);
    p.drawText(side.box(rates::span(10, y1 + 1, 55, y1 + 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Date"));
    p.drawText(side.box(rates::span(60, y1 + 1, 187, y1 + 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Speaker"));
    // The date and speaker columns are fixed and this one takes the rest. At the least width of
    // 320 it runs from 192 to 309.
    p.drawText(side.box(rates::span(192, y1 + 1, W - 11, y1 + 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Speech"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, y1 + 16, W - 10, y1 + 16);

    QFont body = base;
    body.setWeight(QFont::Normal);
    body.setPointSizeF(9);
    QFont bodyBold = body;
    bodyBold.setWeight(QFont::Bold);
    int painted = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const int top = y1 + 19 + 19 * i;
        // The whole row must fit above the footer strip. At a height of 260 a top of 224 still
        // passes, since 224 + 19 is exactly 243.
        if (top + 19 > H - 17)
            break;
        const Row& r = m_rows.at(i);
        // The margins are equal on both sides, so the row covers the same pixels when mirrored and
        // does not need side.box.
        const QRect row = rates::span(10, top, W - 11, top + 18);
        dense::zebraRow(p, row, i, 0.0, 0.0);
        // The area is the full row, so a click on the date or speaker works as well as one on the
        // topic. Rows cut off by the break get no area.
        m_linkHits.add(row, r.link);
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(side.box(rates::span(10, top, 55, top + 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   r.date.isEmpty() ? QStringLiteral("\u2014") : r.date);
        p.setFont(bodyBold);
        p.setPen(kTextPrimary);
        // The cell is 127 pixels from edge to edge and the name is elided at 126, measured in the
        // bold font it is drawn with.
        p.drawText(side.box(rates::span(60, top, 187, top + 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(bodyBold).elidedText(r.speaker, Qt::ElideRight, 126));
        p.setFont(body);
        p.setPen(kTextSecondary);
        // The limit is a few pixels less than the cell, so it shrinks with the panel: 114 at a
        // width of 320.
        p.drawText(side.box(rates::span(192, top, W - 11, top + 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(body).elidedText(r.topic, Qt::ElideRight, W - 206));
        ++painted;
    }

    QString footer = trCountArg("%1 speech", "%1 speeches", m_rows.size());
    // The second count appears when some rows did not fit: 12 speeches with room for 8 read "12
    // speeches · 8 shown", then the hint about clicking.
    if (painted < m_rows.size())
        footer += trCountArg(" \u00b7 %1 shown", " \u00b7 %1 shown", painted);
    footer += tr_(" \u00b7 click a row to open");
    dense::legendFooter(p, rect, footer, {}, true);
}

} // namespace quorvane
