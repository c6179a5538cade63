/*
 * Parses the pipeline reply into rows of date, ticker, event and company and paints them as a
 * table, registering a hit area for each painted row. The constructor ties the panel to its feed
 * table row and starts the feed. Replies arrive in adoptReply, which parses them with read and
 * keeps the rows in m_rows for painting and for the empty-state text. Dates and event words stay
 * as sent in the rows and are put into the interface language only while painting.
 */
#include "panels/scanners/IpoPipelineWindow.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"

namespace quorvane {

namespace {

// Chosen from the kind code, not from the event text, so translating or rewording the event leaves
// the colour alone. An unknown code is muted.
QColor ipoEventColour(const QString& kind) {
    if (kind == QLatin1String("ma"))
        return kAccent;
    if (kind == QLatin1String("ipo") || kind == QLatin1String("spinoff"))
        return kLong;
    if (kind == QLatin1String("withdrawn"))
        return kShort;
    return kTextMuted;
}

// The stages the pipeline's service writes as its event; a price is written in ("Priced $14").
constexpr wire::SensedWord kIpoStages[] = {
    {"Expected", "Expected (listing stage)"},   {"Postponed", "Postponed (listing stage)"},
    {"Withdrawn", "Withdrawn (listing stage)"}, {"Acquired", "Acquired (deal stage)"},
    {"Spin-off", "Spin-off (listing stage)"},   {"Vote", "Vote (shareholder vote on a deal)"},
};

} // namespace

// The key must exist in kFeeds, because the pointer feedSpec returns is dereferenced unchecked.
IpoPipelineWindow::IpoPipelineWindow(EngineHandle* engine, QWidget* parent)
    : FeedPanel(*feedSpec("ipoPipeline"), engine, parent) {
    startFeed();
}

// A row needs a company, the one thing that names a deal without a ticker; an empty ticker is
// accepted and painted as the dash.
std::optional<QList<IpoPipelineWindow::Row>> IpoPipelineWindow::read(const QByteArray& body) {
    return readReplyRows<Row>(body, "rows", [](const QJsonObject& o, Row& r) {
        r.company = o.value(QLatin1String("company")).toString();
        if (r.company.isEmpty())
            return false;
        r.date = o.value(QLatin1String("date")).toString();
        r.ticker = o.value(QLatin1String("ticker")).toString();
        r.event = o.value(QLatin1String("event")).toString();
        r.kind = o.value(QLatin1String("kind")).toString();
        return true;
    });
}

// Text that is no real calendar day, such as "TBD" or "2025-02-30", fails to parse and is shown
// unchanged, so the service may send a word in place of a date.
QString IpoPipelineWindow::dateText(const QString& date) {
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? uiDate(d, QStringLiteral("MMM d")) : date;
}

bool IpoPipelineWindow::adoptReply(const QByteArray& body, bool* live) { return adoptRows(read(body), m_rows, live); }

QString IpoPipelineWindow::emptyStateText() const {
    if (!m_rows.isEmpty())
        return {};
    return offlineOr(QStringLiteral(QT_TR_NOOP("No filings in window")));
}

void IpoPipelineWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("IPO / M&A PIPELINE"), headerStatus(), headerStatusColour());
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect, emptyStateText(), 9.5);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right, and a
    // click finds the row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    wire::heading(p, side, 10, 57, tr_("Date"));
    wire::heading(p, side, 62, 117, tr_("Ticker"));
    wire::heading(p, side, 122, 209, tr_("Event"));
    wire::heading(p, side, 214, W - 15, tr_("Company"));
    wire::rule(p, wire::kRuleY, W);
    const QFont base = wire::baseFont();
    const QFont regular = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    // Rows are painted from the top until one no longer fits; the rest get no hit area.
    for (int i = 0; i < m_rows.size() && wire::rowFits(i, H); ++i) {
        const Row& r = m_rows[i];
        const QRect band = wire::rowBand(i, W);
        wire::zebra(p, band, i);
        const int top = band.top();
        const int bottom = band.bottom();
        // An empty date shows nothing: the date is a label, not a missing value.
        if (!r.date.isEmpty()) {
            // "12月30日" is wider than "Dec 30": the date keeps its column by a smaller size.
            const QString date = dateText(r.date);
            wire::cell(p, side, wire::box(10, top, 57, bottom), date, kTextMuted, dense::fittedFont(regular, date, 48));
        }
        if (r.ticker.isEmpty())
            wire::cell(p, side, wire::box(62, top, 117, bottom), wire::dash(), kTextMuted, regular);
        else
            wire::cell(p, side, wire::box(62, top, 117, bottom), r.ticker, kTextPrimary, bold);
        // The word is translated before its font is fitted, because the fit has to measure the
        // text that is drawn. Both the fit and the cell use 88, the width of the column from 122
        // to 209 inclusive.
        const QString event = wire::shownServiceWord(r.event, kIpoStages);
        wire::cell(p, side, wire::box(122, top, 209, bottom), event, ipoEventColour(r.kind),
                   dense::fittedFont(bold, event, 88, 7.5), Qt::AlignLeft, 88);
        wire::cell(p, side, wire::box(214, top, W - 15, bottom), r.company, kTextPrimary, regular, Qt::AlignLeft,
                   W - 230);
        addHit(band, r.ticker);
    }
}

} // namespace quorvane
