/*
 * Turns the service's halts reply into rows and paints them as a table, with a hit area for each
 * painted row so that a click can pick its symbol. The constructor binds the panel to its row of
 * the feed table and starts the feed. A reply body passes through adoptReply to read, and the
 * parsed list is kept in m_rows. Painting and the empty-state text both work from m_rows, together
 * with the feed's status.
 */
#include "panels/scanners/HaltsWindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

// Matches the service's code exactly, case included, so "news" or an empty kind falls through to
// the muted colour.
QColor haltReasonColour(const QString& kind) {
    if (kind == QLatin1String("NEWS"))
        return kLong;
    if (kind == QLatin1String("VOL"))
        return kAccent;
    if (kind == QLatin1String("REG") || kind == QLatin1String("MKT"))
        return kShort;
    return kTextMuted;
}

} // namespace

// feedSpec returns null for a key the table lacks and the result is dereferenced here, so "halts"
// must stay a key of kFeeds.
HaltsWindow::HaltsWindow(EngineHandle* engine, QWidget* parent) : FeedPanel(*feedSpec("halts"), engine, parent) {
    startFeed();
}

// Only the symbol is required: a row without one is refused by returning false. Another field that
// is missing or not a string reads as empty text and the row stays.
std::optional<QList<HaltsWindow::Row>> HaltsWindow::read(const QByteArray& body) {
    return readReplyRows<Row>(body, "halts", [](const QJsonObject& o, Row& r) {
        r.symbol = o.value(QLatin1String("symbol")).toString();
        if (r.symbol.isEmpty())
            return false;
        r.reason = o.value(QLatin1String("reason")).toString();
        r.kind = o.value(QLatin1String("kind")).toString();
        r.haltTime = o.value(QLatin1String("halt_time")).toString();
        r.resumeTime = o.value(QLatin1String("resume_time")).toString();
        return true;
    });
}

bool HaltsWindow::adoptReply(const QByteArray& body, bool* live) { return adoptRows(read(body), m_rows, live); }

QString HaltsWindow::emptyStateText() const {
    if (!m_rows.isEmpty())
        return {};
    return offlineOr(QStringLiteral(QT_TR_NOOP("No active halts")));
}

void HaltsWindow::paintFeed(QPainter& p, const QRect& rect) {
    const int W = rect.width();
    const int H = rect.height();
    wire::header(p, rect, tr_("TRADING HALTS"), headerStatus(), headerStatusColour());
    if (m_rows.isEmpty()) {
        wire::centredText(p, rect, emptyStateText(), 9.5);
        return;
    }
    // The columns are placed left to right once; an Arabic desk reads them from the right, and a
    // click finds the row where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    wire::heading(p, side, 10, 71, tr_("Halted"));
    wire::heading(p, side, 76, 141, tr_("Symbol"));
    wire::heading(p, side, 146, W - 79, tr_("Reason"));
    wire::heading(p, side, W - 74, W - 15, tr_("Resume"), Qt::AlignRight);
    wire::rule(p, wire::kRuleY, W);
    const QFont base = wire::baseFont();
    const QFont regular = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    // The service stamps a halt on New York's clock; the desk reads it on its own.
    const int64_t now = fixedOrWallNowMs();
    // Stops at the first row that does not fit the height, so rows below it are neither painted
    // nor given a hit area.
    for (int i = 0; i < m_rows.size() && wire::rowFits(i, H); ++i) {
        const Row& r = m_rows[i];
        const QString halted = wire::serviceClockOrWord(r.haltTime, now);
        const QString resumes = wire::serviceClockOrWord(r.resumeTime, now);
        const QRect band = wire::rowBand(i, W);
        wire::zebra(p, band, i);
        const int top = band.top();
        const int bottom = band.bottom();
        wire::cell(p, side, wire::box(10, top, 71, bottom), halted, kTextMuted, regular);
        wire::cell(p, side, wire::box(76, top, 141, bottom), r.symbol, kTextPrimary, bold);
        wire::cell(p, side, wire::box(146, top, W - 79, bottom), r.reason, haltReasonColour(r.kind), regular,
                   Qt::AlignLeft, W - 226);
        // The live colour marks a resumption time that is really there; an empty text or the dash
        // stays muted.
        wire::cell(p, side, wire::box(W - 74, top, W - 15, bottom), resumes,
                   resumes.isEmpty() || resumes == wire::dash() ? kTextMuted : kLedLive, regular, Qt::AlignRight);
        // The hit area is the whole band, so it holds whichever way the columns run.
        addHit(band, r.symbol);
    }
}

} // namespace quorvane
