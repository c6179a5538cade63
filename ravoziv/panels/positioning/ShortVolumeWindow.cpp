// The short-sale volume heat map; see ShortVolumeWindow.h.
#include "panels/positioning/ShortVolumeWindow.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/kit/FeedStatus.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// Each reply is read into rows that keep the service's order, and each repaint draws them as a
// table under a banner. readDocument replaces the rows and the date and hands the base class
// symbol and share pairs to compare for flashes. paintBody reads those members again on every
// repaint. A figure the reply lacks stays NaN all the way to the painter, so each comparison on it
// must cope with NaN.
ShortVolumeWindow::ShortVolumeWindow(EngineHandle* engine, QWidget* parent)
    : FlashingListPanel(engine, kPath, kRefreshMs, kFlashPoints, parent) {}

FlashingListPanel::Keyed ShortVolumeWindow::readDocument(const QJsonObject& root) {
    // Read as 0, a symbol the service sent without its share painted "0.0%" in the low-short
    // colour and pulled the heat scale's floor down to 0 for every other row.
    const auto number = [](const QJsonValue& v) { return feed::figureOrGap(v); };
    m_date = root.value(QLatin1String("date")).toString();
    // A reply replaces the whole list. One without "rows" reads as an empty array and leaves the
    // panel with no rows.
    m_rows.clear();
    Keyed keyed;
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        m_rows.append({symbol, number(o.value(QLatin1String("short_pct"))),
                       number(o.value(QLatin1String("exempt_pct"))), number(o.value(QLatin1String("short_vol"))),
                       number(o.value(QLatin1String("total_vol")))});
        // The same number that is painted is compared, in percent points, which is the unit of
        // kFlashPoints.
        keyed.append({symbol, m_rows.last().shortPct});
    }
    return keyed;
}

FlashingListPanel::Frame ShortVolumeWindow::frame() const {
    return {"SHORT SALE HEAT MAP", "Awaiting daily short-volume file..."};
}

QString ShortVolumeWindow::displayDate(const QString& date) {
    if (date.isEmpty())
        return QStringLiteral("-");
    // "20260811" is cut into "2026", "08" and "11"; "2026-08-11" has ten characters and falls
    // through unchanged.
    if (date.size() == 8)
        return QStringLiteral("%1-%2-%3").arg(date.left(4), date.mid(4, 2), date.right(2));
    return date;
}

void ShortVolumeWindow::paintBody(QPainter& p, int w, int h, int top, int64_t now) {
    using filings::span;
    const int B = dense::sectionBanner(p, 10, top + 4, w - 20, QStringLiteral("SHORT % OF CONSOLIDATED VOLUME"), 15);

    const QFont base = p.font();
    p.setFont(wire::font(base, 8, 700));
    p.setPen(kAccentDim);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    // Column positions are written for a left-to-right table, and side turns them, so text and
    // heat cells must go through it to stay under their headings.
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    // A head longer in the trader's language than its column is set smaller, not run into the next.
    dense::fittedCaption(p, cell(10, B + 2, 69, B + 15), left, tr_("Symbol"));
    dense::fittedCaption(p, cell(74, B + 2, 133, B + 15), right, tr_("Short%"));
    dense::fittedCaption(p, cell(138, B + 2, 203, B + 15), right, tr_("ShortVol"));
    dense::fittedCaption(p, cell(208, B + 2, 273, B + 15), right, tr_("TotVol"));
    dense::fittedCaption(p, cell(278, B + 2, w - 15, B + 15), right, tr_("Exmpt%"));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    p.drawLine(10, B + 17, w - 10, B + 17);
    p.restore();

    // The bounds start crossed, so the first known share sets both. With no known share they stay
    // crossed and the floor below still gives a usable span.
    double lo = 100;
    double hi = 0;
    for (const Row& r : m_rows) {
        if (std::isnan(r.shortPct))
            continue;
        lo = std::min(lo, r.shortPct);
        hi = std::max(hi, r.shortPct);
    }
    // At least one point, so equal shares do not divide by zero. For 35, 42 and 50 the span is 15,
    // and 42 gets 7 / 15, about 0.47.
    const double heatSpan = std::max(hi - lo, 1.0);

    const QFont body = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = B + 20 + 18 * i;
        // Rows stop above the footer. With h 400 and B 41, tops run 61, 79 and so on to 349, which
        // makes 17 rows.
        if (y > h - 34)
            break;
        const Row& r = m_rows.at(i);
        const int y1 = y + 17;
        paintRowBackground(p, span(10, y, w - 11, y1), i, r.symbol, now);
        p.setFont(bold);
        p.setPen(kTextPrimary);
        p.drawText(cell(10, y, 69, y1), left, r.symbol);
        const bool known = !std::isnan(r.shortPct);
        if (known)
            dense::heatCell(p, cell(75, y + 1, 136, y + 16), std::clamp((r.shortPct - lo) / heatSpan, 0.0, 1.0));
        // NaN compares false, so a missing share is not heavy.
        const bool heavy = r.shortPct >= 50;
        p.setFont(heavy ? bold : body);
        // The missing case comes first, since NaN fails both limits and would end in the primary
        // colour. Both limits are inclusive: 50 is short, 35 is long.
        p.setPen(!known ? kTextMuted : heavy ? kShort : r.shortPct <= 35 ? kLong : kTextPrimary);
        p.drawText(cell(74, y, 133, y1), right, numtext::asprintf("%.1f%%", r.shortPct));
        // The bar comes from the two volumes, not from short_pct: 4800 of 10000 fills 0.48. A
        // total of 0 or NaN fails the test and gives 0. It is drawn before the count, which is
        // written over it.
        side.paintTurned(p, span(138, y + 1, 203, y + 16), [&](const QRect& bar) {
            dense::dataBar(p, bar, r.totalVolume > 0 ? r.shortVolume / r.totalVolume : 0.0, kShort);
        });
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(cell(138, y, 203, y1), right, dense::fmtCompactCount(r.shortVolume));
        p.drawText(cell(208, y, 273, y1), right, dense::fmtCompactCount(r.totalVolume));
        p.setPen(r.exemptPct >= 1 ? kAccent : kTextMuted);
        p.drawText(cell(278, y, w - 15, y1), right, numtext::asprintf("%.1f%%", r.exemptPct));
    }
    // The rows leave their own font on the painter, so the base font goes back before the footer.
    p.setFont(base);
    dense::legendFooter(
        p, QRect(0, 0, w, h),
        tr_("consolidated short volume %1 - heat: low short%-to-high short% - bar = short share - click to chart")
            .arg(displayDate(m_date)),
        {{tr_("rising short"), kShort}, {tr_("falling"), kLong}}, true);
}

} // namespace quorvane
