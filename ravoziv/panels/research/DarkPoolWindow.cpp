// The dark pool venues panel; see DarkPoolWindow.h.
#include "panels/research/DarkPoolWindow.h"

#include <QDate>
#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/filings/filings.h"
#include "panels/research/CompanyFollow.h"
#include "panels/research/research.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"
#include "core/numtext.h"

namespace quorvane {

namespace dark_pool_panel {

// Shows one week's off-exchange volume per venue as a table, with totals and two highlighted
// venues in the header. Symbols arrive from the bus or a direct setSymbol call, and m_follow sends
// requests only while the panel is visible, prompted by the timer, a symbol change or the panel
// being shown. onFetched replaces the stored week as a whole, while a failure changes only
// m_status, so the last table for that symbol stays. paintContent reads those fields and needs at
// least one venue to draw the table.
company::FollowRules followRules() {
    company::FollowRules rules;
    rules.path = DarkPoolWindow::kPath;
    rules.equitiesOnly = false;
    rules.whileVisible = true;
    // An "error" key only sets the status, which the reply handler does itself.
    rules.errorKeyFails = false;
    return rules;
}

} // namespace dark_pool_panel

DarkPoolWindow::DarkPoolWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine), m_bus(bus),
      m_follow(new company::CompanyFollow(this, dark_pool_panel::followRules())) {
    setMinimumSize(620, 220);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_follow, &company::CompanyFollow::replied, this, &DarkPoolWindow::onFetched);
    connect(m_follow, &company::CompanyFollow::failed, this, &DarkPoolWindow::onFetchFailed);
    // The bus is optional. Its current symbol is adopted before the signal is connected, so the
    // panel starts on the symbol already chosen instead of waiting for the next change.
    if (m_bus) {
        m_follow->adopt(m_bus->symbol());
        connect(m_bus, &SymbolBus::symbolChanged, this, &DarkPoolWindow::setSymbol);
    }
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &DarkPoolWindow::refresh);
    m_refreshTimer->start(kRefreshMs);
    refresh();
}

QString DarkPoolWindow::symbol() const { return m_follow->symbol(); }

void DarkPoolWindow::setSymbol(const QString& symbol) {
    if (!m_follow->take(symbol))
        return;
    // The totals need no reset, because they are painted only when there are venues, and the
    // percentage and block size only beside a firm name.
    m_venues.clear();
    m_week.clear();
    m_note.clear();
    m_topVenueFirm.clear();
    m_blockVenueFirm.clear();
    markContentDirty();
    refresh();
}

void DarkPoolWindow::refresh() { m_follow->ask(); }

// Requests made while hidden are turned away, the constructor's among them, so the panel asks
// again when it is shown.
void DarkPoolWindow::showEvent(QShowEvent* event) {
    PerfPanel::showEvent(event);
    refresh();
}

QString DarkPoolWindow::fmtWeek(const QString& week) {
    // A text too short for year-month-day is returned unchanged; the positions read below need all
    // ten characters, as in "2024-06-14".
    if (week.size() <= 9)
        return week;
    const int month = week.mid(5, 2).toInt();
    // Also catches a month that is not a number, since toInt then gives 0. It keeps the kMonths
    // index below between 0 and 11.
    if (month < 1 || month > 12)
        return week;
    // A real day is written as the trader's language writes a week's date (its month name, its
    // order); the format's English form gives "wk 14 Jun".
    const QDate day(week.left(4).toInt(), month, week.mid(8, 2).toInt());
    if (day.isValid())
        return uiDate(day, QStringLiteral(QT_TR_NOOP("'wk' d MMM")));
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Reached only when the month is good but the day does not exist: "2024-02-31" gives "wk 31
    // Feb".
    return QStringLiteral("wk %1 %2").arg(week.mid(8, 2).toInt()).arg(QLatin1String(kMonths[month - 1]));
}

void DarkPoolWindow::onFetched(const QByteArray& body) {
    QString failure;
    const std::optional<QJsonObject> doc = m_follow->document(body, &failure);
    if (!doc) {
        m_status = failure;
        markContentDirty();
        return;
    }
    const QJsonObject& o = *doc;
    // Tested before any field is cleared, so a reply that carries an error leaves the venues on
    // screen and changes only the status.
    if (o.contains(QLatin1String("error"))) {
        m_status = o.value(QLatin1String("error")).toString();
        markContentDirty();
        return;
    }
    const QString state = o.value(QLatin1String("state")).toString();
    m_venues.clear();
    m_note.clear();
    m_week = o.value(QLatin1String("week")).toString();
    // A figure the week's reply lacks (missing, null or "n/a") reads as missing: a venue of 0
    // shares, 0 prints and $0 at 0.0 % of the symbol's ATS volume is one that printed nothing.
    constexpr double kNone = filings::kNaN;
    m_totalShares = research::number(o.value(QLatin1String("total_shares")), kNone);
    m_totalNotionalUsd = research::number(o.value(QLatin1String("total_notional_usd")), kNone);
    m_totalTrades = research::number(o.value(QLatin1String("total_trades")), kNone);
    const QJsonObject top = o.value(QLatin1String("top_venue")).toObject();
    m_topVenueFirm = top.value(QLatin1String("firm")).toString();
    m_topVenuePct = research::number(top.value(QLatin1String("pct_of_ats")), kNone);
    const QJsonObject block = o.value(QLatin1String("block_venue")).toObject();
    m_blockVenueFirm = block.value(QLatin1String("firm")).toString();
    m_blockVenueAvgTradeSize = research::number(block.value(QLatin1String("avg_trade_size")), kNone);
    for (const QJsonValue& v : o.value(QLatin1String("venues")).toArray()) {
        const QJsonObject e = v.toObject();
        Venue venue;
        venue.mpid = e.value(QLatin1String("mpid")).toString();
        venue.firm = e.value(QLatin1String("firm")).toString();
        // The table shows only the firm column, so the mpid stands in to keep the row from being
        // nameless.
        if (venue.firm.isEmpty())
            venue.firm = venue.mpid;
        venue.tier = e.value(QLatin1String("tier")).toString();
        venue.trades = research::number(e.value(QLatin1String("trades")), kNone);
        venue.shares = research::number(e.value(QLatin1String("shares")), kNone);
        venue.notionalUsd = research::number(e.value(QLatin1String("notional_usd")), kNone);
        venue.pctOfAts = research::number(e.value(QLatin1String("pct_of_ats")), kNone);
        // Unlike the other figures, a missing size is -1: the cell paints a dash for a negative
        // value, and the block venue test fails for it.
        venue.avgTradeSize = research::number(e.value(QLatin1String("avg_trade_size")), -1.0);
        const QJsonValue change = e.value(QLatin1String("pct_change_pp"));
        // A change that is not a JSON number leaves the flag false, and the row then reads "new"
        // instead of showing a change of 0.
        venue.hasPctChangePp = change.isDouble();
        venue.pctChangePp = venue.hasPctChangePp ? change.toDouble() : 0;
        m_venues.append(venue);
    }
    // The reply's note is kept only for this state; m_note was emptied above, so an earlier week's
    // note cannot linger.
    if (state == QLatin1String("no_data"))
        m_note = o.value(QLatin1String("note")).toString();
    m_status = m_venues.isEmpty() ? QStringLiteral("NO ATS PRINTS") : QStringLiteral("LIVE");
    markContentDirty();
}

void DarkPoolWindow::onFetchFailed(const QString& reason) {
    m_status = reason;
    markContentDirty();
}

void DarkPoolWindow::paintContent(QPainter& p, const QRect& rect) {
    p.fillRect(rect, kBg);
    const int W = rect.width();
    const int H = rect.height();
    const bool any = !m_venues.isEmpty();
    // An empty string stands for a field with nothing to show. The firm and its figure go into one
    // arg call, which fills both places in a single pass, so a "%2" inside a firm's name is not
    // taken for a place.
    const QList<dense::HeaderField> fields = {
        {QStringLiteral("WEEK"), fmtWeek(m_week), QColor()},
        {QStringLiteral("ATS"), any ? dense::fmtCompactCount(m_totalShares) : QString(), QColor()},
        {QStringLiteral("VENUES"), any ? QString::number(m_venues.size()) : QString(), QColor()},
        {QStringLiteral("TOP"),
         m_topVenueFirm.isEmpty()
             ? QString()
             : QStringLiteral("%1 %2").arg(m_topVenueFirm, numtext::orMissing(m_topVenuePct, [&] {
                   return numtext::number(m_topVenuePct, 'f', 1) + QLatin1Char('%');
               })),
         QColor()},
        {QStringLiteral("BLOCKS"),
         m_blockVenueFirm.isEmpty()
             ? QString()
             : tr_("%1 %2/print").arg(m_blockVenueFirm, numtext::fixed(m_blockVenueAvgTradeSize, 0)),
         kAccent}};
    const int top =
        dense::securityHeader(p, W, QStringLiteral(QT_TR_NOOP("Dark Pool Venues")), symbol(), fields, m_status,
                              m_status == QLatin1String("LIVE") ? kLedLive : kAccent, QStringLiteral("darkPool"));
    if (!any) {
        dense::honestEmpty(p, filings::span(8, top + 12, W - 9, top + 51),
                           m_note.isEmpty() ? QStringLiteral(QT_TR_NOOP("Awaiting the weekly ATS report\u2026"))
                                            : m_note);
        dense::legendFooter(p, rect,
                            QStringLiteral(QT_TR_NOOP("FINRA weekly ATS report \u00b7 shares are a share of THIS "
                                                      "SYMBOL'S off-exchange prints, never of tape")),
                            {}, false);
        return;
    }
    // The fixed columns and margins use 492 pixels, so at 582 the venue column still has 90.
    // Anything narrower gets no table.
    if (W < 582)
        return;
    // A right-to-left desk reads the table from the right: the venue column stands at the right
    // edge, each cell and bar mirrored with it.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const auto cellBox = [&](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    // These widths add up to W - 16, the width given to columnHeaders. The cell edges below are
    // worked out from them by hand: the tier column starts at 8 + W - 492 = W - 484, and the next
    // at W - 450. Changing a width means moving the edges of the cells with it.
    const QList<int> widths = {W - 492, 34, 78, 62, 78, 68, 74, 82};
    QList<Qt::Alignment> align(widths.size(), Qt::AlignRight);
    align[0] = Qt::AlignLeft;
    const int first =
        dense::columnHeaders(p, 8, top + 4, W - 16,
                             {QStringLiteral(QT_TR_NOOP("Venue")), QStringLiteral(QT_TR_NOOP("Tier")),
                              QStringLiteral(QT_TR_NOOP("% of ATS")), QStringLiteral(QT_TR_NOOP("\u0394pp")),
                              QStringLiteral(QT_TR_NOOP("Shares")), QStringLiteral(QT_TR_NOOP("Prints")),
                              QStringLiteral(QT_TR_NOOP("Sh/print")), QStringLiteral(QT_TR_NOOP("Notional"))},
                             widths, 2, true, align, 2, 4, side.mirrored);
    double scale = 0;
    // The order of the arguments matters: std::max returns its first argument when the second is
    // NaN, so a venue without a share is ignored. Swapped, one NaN would replace the scale found
    // so far.
    for (const Venue& v : m_venues)
        scale = std::max(scale, v.pctOfAts);
    // Keeps the division for the bars away from zero when no venue has a positive share. Otherwise
    // the largest venue fills its bar: shares of 24 and 12 give fractions 1 and 0.5.
    if (scale <= 0)
        scale = 1;
    const QFont regular = uiFont(9, QFont::Normal);
    const QFont bold = uiFont(9, QFont::Bold);
    for (int i = 0; i < m_venues.size(); ++i) {
        const int y = first + 17 * i;
        // A row is drawn only if its full 17 pixels end above the strip of the same height kept
        // for the footer; the remaining venues are left out.
        if (y + 17 > H - 17)
            break;
        const Venue& v = m_venues.at(i);
        dense::zebraRow(p, filings::span(8, y, W - 9, y + 16), i, 0.0, 0);
        // An average of exactly 200 shares per print already counts. The flag turns the venue name
        // bold and gives the name and the size cell the accent colour.
        const bool blockVenue = v.avgTradeSize >= 200;
        // Sets the font and pen on each call, so a cell never depends on the one painted before
        // it. Box and alignment are both turned by side; turning only one would push the text to
        // the wrong edge on a mirrored desk.
        const auto text = [&](int x1, int x2, const QString& t, const QColor& colour, const QFont& font,
                              Qt::Alignment a = Qt::AlignRight) {
            p.setFont(font);
            p.setPen(colour);
            p.drawText(cellBox(x1, y, x2, y + 16), side.align(a | Qt::AlignVCenter), t);
        };
        // The name is measured with the same font it is drawn in, because bold text is wider and
        // would otherwise overrun the column.
        text(10, W - 489, QFontMetrics(blockVenue ? bold : regular).elidedText(v.firm, Qt::ElideRight, W - 500),
             blockVenue ? kAccent : kTextPrimary, blockVenue ? bold : regular, Qt::AlignLeft);
        text(W - 484, W - 455, v.tier, kTextDimmed, regular);
        // Painted before the percentage, so that the figure lies on top of the bar.
        side.paintTurned(p, filings::span(W - 448, y + 3, W - 375, y + 13),
                         [&](const QRect& bar) { dense::dataBar(p, bar, v.pctOfAts / scale, kLong); });
        text(W - 450, W - 377,
             numtext::orMissing(v.pctOfAts, [&] { return numtext::number(v.pctOfAts, 'f', 1) + QLatin1Char('%'); }),
             std::isnan(v.pctOfAts) ? kTextMuted : kTextPrimary, bold);
        if (v.hasPctChangePp)
            text(W - 372, W - 315,
                 numtext::orMissing(v.pctChangePp,
                                    [&] {
                                        // Swaps the hyphen for the true minus sign. The colour
                                        // below is chosen from the value at the same single
                                        // decimal as the text, so the sign and the colour agree.
                                        return numtext::signedFixed(v.pctChangePp, 1)
                                            .replace(QLatin1Char('-'), QChar(0x2212));
                                    }),
                 numtext::asShown(v.pctChangePp, 1) >= 0 ? kLong : kShort, regular);
        else
            text(W - 372, W - 315, tr_("new"), kAccent, regular);
        text(W - 310, W - 237, dense::fmtCompactCount(v.shares), kTextMuted, regular);
        text(W - 232, W - 169, dense::fmtCompactCount(v.trades), kTextMuted, regular);
        text(W - 164, W - 95, v.avgTradeSize < 0 ? QStringLiteral("\u2014") : numtext::number(v.avgTradeSize, 'f', 0),
             blockVenue ? kAccent : kTextMuted, regular);
        // Like the columns before it, this cell ends 4 pixels short of its column's edge, which
        // lies at W - 9.
        text(W - 90, W - 13, dense::fmtCompactDollars(v.notionalUsd), kTextMuted, regular);
    }
    // The prints are written compact ("1.2K"); their form follows the real count.
    dense::legendFooter(
        p, rect,
        trCount("FINRA weekly ATS \u00b7 %1 print, %2 \u00b7 share is of THIS SYMBOL'S off-exchange volume, never of "
                "tape",
                "FINRA weekly ATS \u00b7 %1 prints, %2 \u00b7 share is of THIS SYMBOL'S off-exchange volume, never of "
                "tape",
                pluralCountOf(m_totalTrades))
            .arg(dense::fmtCompactCount(m_totalTrades), dense::fmtCompactDollars(m_totalNotionalUsd)),
        {{tr_("block venue"), kAccent}}, true);
}

} // namespace quorvane
