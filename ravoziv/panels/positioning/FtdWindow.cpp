// The fails-to-deliver list; see FtdWindow.h.
#include "panels/positioning/FtdWindow.h"

#include <QJsonArray>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/filings/filings.h"
#include "panels/kit/FeedStatus.h"
#include "panels/research/research.h"
#include "panels/scanners/wire.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"

namespace quorvane {

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

FtdWindow::FtdWindow(EngineHandle* engine, QWidget* parent)
    : FlashingListPanel(engine, kPath, kRefreshMs, kFlashShares, parent) {}

// Replaces the period and the rows together, and returns the fails by symbol for the base class to
// compare with the previous reply. An entry without a symbol is left out of both lists, since it
// could be neither matched nor charted.
FlashingListPanel::Keyed FtdWindow::readDocument(const QJsonObject& root) {
    // Read as 0, a symbol the service sent without its fails or days painted "0" shares failing
    // for "0" days, a settled name, in a list of the largest fails.
    const auto number = [](const QJsonValue& v) { return feed::figureOrGap(v); };
    m_period = root.value(QLatin1String("period")).toString();
    m_rows.clear();
    Keyed keyed;
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        m_rows.append({symbol, o.value(QLatin1String("last_date")).toString(), number(o.value(QLatin1String("fails"))),
                       number(o.value(QLatin1String("dollar_fails"))),
                       research::countOf(o.value(QLatin1String("days")))});
        // Taken from the row just stored, so the flash follows the very figure that is painted.
        keyed.append({symbol, m_rows.last().fails});
    }
    return keyed;
}

FlashingListPanel::Frame FtdWindow::frame() const { return {"FTD PRESSURE", "Awaiting fails-to-deliver data..."}; }

// Turns a half-month code into words: "202503 a" splits into two parts, the first six long, and
// gives "Mar '25 H1"; any second part other than "a" gives H2. Text of another shape comes back
// unchanged, and an empty period gives a dash.
QString FtdWindow::fmtPeriod(const QString& period) {
    if (period.isEmpty())
        return QStringLiteral("-");
    const QStringList parts = period.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() == 2 && parts.at(0).size() == 6) {
        const int month = parts.at(0).mid(4, 2).toInt();
        // toInt gives 0 for text that is no number, so this range check also keeps the index into
        // kMonths within its twelve entries.
        if (month >= 1 && month <= 12)
            return QStringLiteral("%1 '%2 %3")
                .arg(QLatin1String(kMonths[month - 1]), parts.at(0).mid(2, 2),
                     parts.at(1) == QLatin1String("a") ? QStringLiteral("H1") : QStringLiteral("H2"));
    }
    return period;
}

// Eight characters are taken as year, month and day: "20250314" shows as "03/14". Other lengths
// are shown as they came.
QString FtdWindow::displayDate(const QString& date) {
    return date.size() == 8 ? QStringLiteral("%1/%2").arg(date.mid(4, 2), date.right(2)) : date;
}

void FtdWindow::paintBody(QPainter& p, int w, int h, int top, int64_t now) {
    using filings::span;
    // Everything above the footer hangs from B: the heads start at B, the rule lies at B + 15 and
    // the first row begins at B + 18.
    const int B = dense::sectionBanner(p, 10, top + 4, w - 20, QStringLiteral("TOP SETTLEMENT FAILS"), 15);

    const QFont base = p.font();
    p.setFont(wire::font(base, 8, 700));
    p.setPen(kAccent);
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    const Qt::Alignment left = side.align(Qt::AlignLeft | Qt::AlignVCenter);
    p.drawText(cell(10, B, 69, B + 13), left, tr_("Symbol"));
    p.drawText(cell(74, B, 147, B + 13), right, tr_("Fails"));
    p.drawText(cell(152, B, 211, B + 13), right, tr_("$Fails"));
    p.drawText(cell(216, B, 251, B + 13), right, tr_("Days"));
    p.drawText(cell(256, B, w - 15, B + 13), right, tr_("Last"));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    // Drawn without the cell helper because it keeps the same margin on both sides and so looks
    // alike in either reading direction.
    p.drawLine(10, B + 15, w - 10, B + 15);
    p.restore();

    // Scale and profile are taken over all rows, including those that will not fit below, so
    // resizing the panel does not change the bars' proportions. Unknown fails are skipped to keep
    // NaN out of the profile.
    double largest = 0;
    QList<double> pile;
    pile.reserve(m_rows.size());
    for (const Row& r : m_rows) {
        if (std::isnan(r.fails))
            continue;
        largest = std::max(largest, r.fails);
        pile.append(r.fails);
    }
    // With no positive figure the divisor is 1, so a zero gives 0 / 1 and not 0 / 0, which is NaN.
    // Otherwise 50000 fails against a largest of 200000 fill a quarter of the bar.
    const double divisor = largest > 0 ? largest : 1.0;

    const QFont body = wire::font(base, 9, 400);
    const QFont bold = wire::font(base, 9, 700);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = B + 18 + 18 * i;
        // Stops before the profile strip that starts at h - 40. With h = 240 and B = 60, rows
        // start at 78, 96 and so on to 168; the next, at 186, would end at 204, past the limit of
        // 197.
        if (y + 18 > h - 43)
            break;
        const Row& r = m_rows.at(i);
        const int y1 = y + 17;
        // Goes first, since a background painted later would cover the bar and the texts. It also
        // registers the row for clicks.
        paintRowBackground(p, span(10, y, w - 11, y1), i, r.symbol, now);
        p.setFont(bold);
        p.setPen(kTextPrimary);
        p.drawText(cell(10, y, 69, y1), left, r.symbol);
        if (!std::isnan(r.fails))
            side.paintTurned(p, span(74, y, 147, y1),
                             [&](const QRect& bar) { dense::dataBar(p, bar, r.fails / divisor, kShort); });
        p.setFont(body);
        p.drawText(cell(74, y, 147, y1), right, dense::fmtCompactCount(r.fails));
        p.setPen(kTextMuted);
        // The comparison is false for NaN too, so an unknown dollar figure and a zero both show a
        // dash.
        p.drawText(cell(152, y, 211, y1), right,
                   r.dollarFails > 0 ? dense::fmtCompactDollars(r.dollarFails) : QStringLiteral("-"));
        // Accent starts at five days, matching the "sticky 5d+" legend; an unknown count stands in
        // as 0 here and stays muted.
        p.setPen(r.days.value_or(0) > 4 ? kAccent : kTextMuted);
        p.drawText(cell(216, y, 251, y1), right, research::countText(r.days));
        p.setPen(kTextMuted);
        p.drawText(cell(256, y, w - 15, y1), right, displayDate(r.lastDate));
    }

    p.setFont(wire::font(base, 7.5, 400));
    p.setPen(kAccent);
    p.drawText(cell(10, h - 40, 105, h - 29), left, tr_("FAIL-PILE PROFILE"));
    p.setFont(base);
    // The profile keeps the reply's order and does not sort, so its shape is that of the list read
    // from top to bottom.
    dense::sparkline(p, QRectF(cell(110, h - 40, w - 11, h - 21)), pile, kShort,
                     std::numeric_limits<double>::quiet_NaN(), false, QColor());
    dense::legendFooter(p, QRect(0, 0, w, h), tr_("fails-to-deliver - %1 - click to chart").arg(fmtPeriod(m_period)),
                        {{tr_("rising"), kShort}, {tr_("falling"), kLong}, {tr_("sticky 5d+"), kAccent}}, true);
}

} // namespace quorvane
