/*
 * Turns a reply listing company filings into rows and paints them as a four-column table inside
 * the shared feed panel. A reply goes through adoptReply, which parses it with read and hands the
 * result to adoptRows along with m_rows. Painting works only from m_rows, so it never touches the
 * reply itself. Each painted row also registers its band with its ticker, which is how a click
 * gets back to a symbol.
 */
#include "panels/scanners/CatalystFeedWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"

namespace quorvane {

CatalystFeedWindow::CatalystFeedWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("catalysts"), engine, parent) {
    // Called here because m_rows now exists and virtual calls reach this class; neither holds
    // while the FeedPanel constructor runs.
    startFeed();
}

std::optional<QList<CatalystFeedWindow::Row>> CatalystFeedWindow::read(const QByteArray& body) {
    return readReplyRows<Row>(body, "events", [](const QJsonObject& o, Row& r) {
        r.company = o.value(QLatin1String("company")).toString();
        // The company is the one required field. The others read as empty strings when missing or
        // not text, and painting copes with that.
        if (r.company.isEmpty())
            return false;
        r.ticker = o.value(QLatin1String("ticker")).toString();
        r.form = o.value(QLatin1String("form")).toString();
        r.item = o.value(QLatin1String("item")).toString();
        r.kind = o.value(QLatin1String("kind")).toString();
        r.time = o.value(QLatin1String("time")).toString();
        return true;
    });
}

// "09:30" has no "T" and gives the dash, as does a dated stamp the service clock cannot read.
QString CatalystFeedWindow::timeOfDay(const QString& time) {
    // A filing's time is a date-time; a stamp without its date is no filing time.
    if (!time.contains(QLatin1Char('T')))
        return wire::dash();
    return wire::shownServiceClock(time, 0).value_or(wire::dash());
}

bool CatalystFeedWindow::adoptReply(const QByteArray& body, bool* live) { return adoptRows(read(body), m_rows, live); }

QString CatalystFeedWindow::emptyStateText() const {
    // Held rows win over the status: while any exist there is no empty-state text, even when
    // offline.
    if (!m_rows.isEmpty())
        return {};
    if (status().startsWith(QLatin1String("OFFLINE")))
        return QStringLiteral(QT_TR_NOOP(
            "The filings wire is unreachable \u2014 it retries on its own; the rest of your desk keeps working."));
    return QStringLiteral(QT_TR_NOOP("Awaiting filings\u2026"));
}

void CatalystFeedWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("CATALYST FEED"), headerStatus(), headerStatusColour());
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect.adjusted(24, 0, -24, 0), emptyStateText(), 9.5, true);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right, and a
    // click finds the row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    wire::heading(p, side, 10, 49, tr_("Time"));
    wire::heading(p, side, 54, 107, tr_("Ticker"));
    wire::heading(p, side, 112, 163, tr_("Form"));
    wire::heading(p, side, 168, W - 15, tr_("Filing"));
    wire::rule(p, wire::kRuleY, W);
    const QFont base = wire::baseFont();
    const QFont regular = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    const QFontMetrics metrics(regular);
    // Width of the Filing column with both edges counted, from 168 to W - 15: a panel 482 wide
    // gives 300.
    const int F = W - 182;
    for (int i = 0; i < m_rows.size() && wire::rowFits(i, H); ++i) {
        const Row& r = m_rows[i];
        const QRect band = wire::rowBand(i, W);
        wire::zebra(p, band, i);
        const int top = band.top();
        const int bottom = band.bottom();
        wire::cell(p, side, wire::box(10, top, 49, bottom), timeOfDay(r.time), kTextMuted, regular);
        if (r.ticker.isEmpty())
            wire::cell(p, side, wire::box(54, top, 107, bottom), wire::dash(), kTextMuted, regular);
        else
            wire::cell(p, side, wire::box(54, top, 107, bottom), r.ticker, kTextPrimary, bold);
        wire::cell(p, side, wire::box(112, top, 163, bottom), r.form,
                   r.kind == QLatin1String("DILUTION") ? kShort : kAccent, bold, Qt::AlignLeft, 52);
        // With an item, a long name gives up 40 % of the column so the item still shows.
        const int nameWidth = !r.item.isEmpty() && metrics.horizontalAdvance(r.company) > 6 * F / 10 ? 6 * F / 10 : F;
        // With F at 300, a 250-pixel name beside an item is elided to at most 180; without an item
        // it stays whole.
        const QString name = metrics.elidedText(r.company, Qt::ElideRight, nameWidth);
        wire::cell(p, side, wire::box(168, top, W - 15, bottom), name, kTextPrimary, regular);
        const int w = metrics.horizontalAdvance(name);
        // The item needs more than 20 pixels after the name and an 8-pixel gap, or it is left out.
        // At F = 300 and w = 180 it starts at 356 and gets 112.
        if (!r.item.isEmpty() && w + 8 < W - 202)
            wire::cell(p, side, wire::box(176 + w, top, W - 15, bottom), r.item, kTextMuted, regular, Qt::AlignLeft,
                       F - w - 8);
        addHit(band, r.ticker);
    }
}

} // namespace quorvane
