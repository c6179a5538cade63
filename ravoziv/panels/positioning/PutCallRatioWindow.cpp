// The put/call ratio table; see PutCallRatioWindow.h.
#include "panels/positioning/PutCallRatioWindow.h"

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

namespace {

// A ratio or volume the reply lacks is NaN and reads as the missing mark. Read as 0 a symbol
// without a put/call figure painted "0.00" in bold green, the most complacent of the table.
QString fixed2(double v) { return std::isnan(v) ? numtext::missing() : numtext::number(v, 'f', 2); }

// An unknown volume is turned into the missing mark here, so the compact formatter is not handed a
// NaN.
QString countText(double v) { return std::isnan(v) ? numtext::missing() : dense::fmtCompactCount(v); }

} // namespace

// WhileShown routes the timer's ticks through the fetch that waits for a visible panel, and
// showing the panel asks again. The base constructor makes the first request itself, so nothing
// more has to be started here.
PutCallRatioWindow::PutCallRatioWindow(EngineHandle* engine, QWidget* parent)
    : RankedTablePanel(engine, kPath, kRefreshMs, Asks::WhileShown, QSize(560, 280), parent) {}

void PutCallRatioWindow::sortRows(QList<Row>& rows) {
    // Stable, so rows of one ratio stay where the service put them and do not trade places
    // from one refresh to the next.
    // A ratio not known ranks last, through a key: NaN compares false both ways.
    const auto key = [](const Row& r) { return std::isnan(r.volumeRatio) ? -1.0 : r.volumeRatio; };
    // A known ratio of 0 has key 0 and ranks above an unknown one at -1. Comparing raw NaN values
    // instead would break the strict ordering std::stable_sort requires.
    std::stable_sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) { return key(a) > key(b); });
}

// The range starts at 0.3 to 1.3 and only widens, so a table of similar ratios does not blow small
// differences up into long bars. Ratios of 0.5 and 2.1 give {0.3, 1.8}; a lone 0.9 leaves {0.3,
// 1.0}.
std::pair<double, double> PutCallRatioWindow::barScale(const QList<Row>& rows) {
    double lo = 0.3;
    double hi = 1.3;
    for (const Row& r : rows) {
        // NaN fails this test too, so unknown ratios stay out of the range along with zeros and
        // negatives.
        if (r.volumeRatio > 0) {
            lo = std::min(lo, r.volumeRatio);
            hi = std::max(hi, r.volumeRatio);
        }
    }
    return {lo, hi > lo ? hi - lo : 1.0};
}

// Runs from the base class's onFetched, which asks hasRows() right afterwards to set the feed
// status, so m_rows must be final on return. A reply object without a "rows" array reads as an
// empty list and clears the table.
void PutCallRatioWindow::readDocument(const QJsonObject& root) {
    const auto number = [](const QJsonValue& v) { return feed::figureOrGap(v); };
    QList<Row> rows;
    for (const QJsonValue& value : root.value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString symbol = o.value(QLatin1String("symbol")).toString();
        if (symbol.isEmpty())
            continue;
        // The values fill Row by position and four of them are doubles, so swapping two would
        // compile and show the wrong column. The order is volume ratio, open-interest ratio, put
        // volume, call volume.
        rows.append({symbol, number(o.value(QLatin1String("pcr_volume"))), number(o.value(QLatin1String("pcr_oi"))),
                     number(o.value(QLatin1String("put_volume"))), number(o.value(QLatin1String("call_volume")))});
    }
    sortRows(rows);
    const QJsonObject s = root.value(QLatin1String("summary")).toObject();
    // Five entries in the order of summaryLine()'s placeholders. The numbers are stored already
    // formatted, but the words around them are not, so the line can follow a change of language
    // without a new reply.
    m_summary = {fixed2(number(s.value(QLatin1String("spx_pcr_volume")))),
                 s.value(QLatin1String("most_put_heavy")).toString(),
                 fixed2(number(s.value(QLatin1String("most_put_heavy_ratio")))),
                 s.value(QLatin1String("most_call_heavy")).toString(),
                 fixed2(number(s.value(QLatin1String("most_call_heavy_ratio"))))};
    m_rows = std::move(rows);
}

QString PutCallRatioWindow::summaryLine() const {
    // The list is empty until the first good reply; the check keeps the at() calls below in range
    // and leaves the footer's summary blank until then.
    if (m_summary.size() != 5)
        return QString();
    // The five-argument arg() fills the placeholders in one pass, so a percent sequence inside a
    // service string is not taken for a placeholder.
    return tr_("SPX PCR %1  \u00b7  Most put-heavy: %2 (%3)  \u00b7  Most call-heavy: %4 (%5)")
        .arg(m_summary.at(0), m_summary.at(1), m_summary.at(2), m_summary.at(3), m_summary.at(4));
}

// Draws from m_rows and m_summary as the last good reply left them. A failed refresh keeps both,
// so the old table stays up and the header's status tells of the failure.
void PutCallRatioWindow::paintContent(QPainter& p, const QRect& rect) {
    using filings::span;
    const int H = rect.height();
    const int top = paintFrame(p, rect, "PUT / CALL RATIO", "Put/call data unavailable: %1",
                               "Awaiting put/call ratio data from options chains\u2026");
    // A negative top means paintFrame has already painted the note for an empty table; nothing may
    // be drawn over it.
    if (top < 0)
        return;

    // The row and header fonts derive from this one, and it is put back before the footer is
    // drawn.
    const QFont base = p.font();
    p.setFont(wire::font(base, 8.5, 700));
    p.setPen(kAccent);
    const int hy0 = top + 4;
    const int hy1 = top + 23;
    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, rect.width());
    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(filings::span(x1, y1, x2, y2)); };
    p.drawText(cell(10, hy0, 109, hy1), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("Symbol"));
    p.drawText(cell(110, hy0, 204, hy1), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("PCR Vol"));
    p.drawText(cell(205, hy0, 299, hy1), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("PCR OI"));
    p.drawText(cell(300, hy0, 399, hy1), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Put Vol"));
    p.drawText(cell(400, hy0, 499, hy1), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("Call Vol"));
    p.save();
    // paintFrame turned antialiasing on; without it the one-pixel rule stays crisp. The save and
    // restore around it bring smoothing and the pen back for the rows.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kBorder, 1));
    // Both ends are taken from the turned box, so the rule lies under the columns in either
    // reading direction.
    p.drawLine(cell(10, top + 24, 500, top + 24).topLeft(), cell(10, top + 24, 500, top + 24).topRight());
    p.restore();

    // Named, not bound: a structured binding cannot be captured by the bar's lambda on every
    // compiler the terminal builds with.
    const auto scale = barScale(m_rows);
    const double lo = scale.first, spanWidth = scale.second;
    const QFont body = wire::font(base, 9, 400);
    for (int i = 0; i < m_rows.size(); ++i) {
        const int y = top + 28 + 21 * i;
        // A row is drawn only if its 21 px end above the bottom 18 px kept for the footer. With H
        // 280 and top 34, say, rows start at 62 + 21 * i: the ninth starts at 230 and ends at 251,
        // and a tenth would reach 272, past 262.
        if (y + 21 > H - 18)
            break;
        const Row& r = m_rows.at(i);
        const int y1 = y + 20;
        dense::zebraRow(p, cell(10, y, 499, y1), i);
        p.setFont(body);
        p.setPen(kTextPrimary);
        p.drawText(cell(10, y, 109, y1), side.align(Qt::AlignLeft | Qt::AlignVCenter), r.symbol.left(15));
        const bool known = !std::isnan(r.volumeRatio);
        // The bands test the unrounded ratio: 0.996 prints as "1.00" yet stays in the neutral
        // colour. From 1.0 up is fear, 0.7 and below complacent, and 0.85 is neither.
        const bool fear = known && r.volumeRatio >= 1.0;
        const bool complacent = known && r.volumeRatio <= 0.7;
        const QColor ratioColour = !known ? kTextMuted : fear ? kShort : complacent ? kLong : kTextPrimary;
        if (known)
            side.paintTurned(p, span(112, y + 2, 202, y + 18), [&](const QRect& bar) {
                // On a scale of {0.3, 1.8} a ratio of 1.2 fills (1.2 - 0.3) / 1.8 = 0.5 of the
                // bar. The clamp is needed for ratios barScale left out: a 0 would come to a
                // negative fraction. The bar is painted first so that the figure lies on top of
                // it.
                dense::dataBar(p, bar, std::clamp((r.volumeRatio - lo) / spanWidth, 0.0, 1.0), ratioColour);
            });
        p.setFont(wire::font(base, 9, fear || complacent ? 700 : 400));
        p.setPen(ratioColour);
        p.drawText(cell(110, y, 204, y1), side.align(Qt::AlignCenter), fixed2(r.volumeRatio));
        p.setFont(body);
        p.setPen(kTextMuted);
        p.drawText(cell(205, y, 299, y1), side.align(Qt::AlignCenter), fixed2(r.oiRatio));
        p.setPen(std::isnan(r.putVolume) ? kTextMuted : kShort);
        p.drawText(cell(300, y, 399, y1), side.align(Qt::AlignCenter), countText(r.putVolume));
        p.setPen(std::isnan(r.callVolume) ? kTextMuted : kLong);
        p.drawText(cell(400, y, 499, y1), side.align(Qt::AlignCenter), countText(r.callVolume));
    }
    p.setFont(base);
    // The legend uses the same two colours as the ratio bands above, so a change to one must be
    // made to the other.
    dense::legendFooter(p, rect, summaryLine(), {{tr_("fear"), kShort}, {tr_("complacent"), kLong}}, true);
}

} // namespace quorvane
