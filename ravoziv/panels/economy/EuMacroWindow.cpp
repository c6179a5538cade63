// The EU inflation and unemployment panel; see EuMacroWindow.h.
#include "panels/economy/EuMacroWindow.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/economy/pulse.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace eu_macro_panel {

// Turns a JSON reply into country rows and paints them as a table with two range bars per row. The
// base class does the asking and calls in through onFetched or onFetchFailed, which update the
// rows, the status and the time stamps and then mark the content dirty. Each paint derives the
// layout, both ranges and the unemployment median afresh from the current rows, so nothing derived
// can go stale. The template below serves both ranges: one function says whether a row has the
// figure, the other reads it.
template <typename Has, typename Value>
EuMacroWindow::Range rangeOver(const QList<EuMacroWindow::Row>& rows, Has has, Value value) {
    // Open ends, so no sentinel can pass for a value.
    double smallest = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    for (const EuMacroWindow::Row& row : rows) {
        // A missing figure is stored as 0, which would pull the low end down if it were counted.
        if (!has(row))
            continue;
        smallest = std::min(smallest, value(row));
        largest = std::max(largest, value(row));
    }
    EuMacroWindow::Range r;
    // False when no row has the figure, as the infinities are still in place, and when all figures
    // are equal. The range then keeps its default 0 to 1, so its width is never zero.
    if (largest > smallest) {
        const double span = largest - smallest;
        // Figures from 1.5 to 4.5 span 3, so the range runs from 1.35 to 4.65 and neither extreme
        // sits on the end of its bar.
        r.low = smallest - 0.05 * span;
        r.high = largest + 0.05 * span;
    }
    return r;
}

} // namespace eu_macro_panel

// No request is made here and no timer is set: path, interval and error text go to the base class,
// which runs the feed.
EuMacroWindow::EuMacroWindow(EngineHandle* engine, QWidget* parent)
    : ShownFeedPanel(engine, {kPath, 21600000, "Eurostat upstream unavailable"}, parent),
      m_statusText(feed::connectingText()) {
    setMinimumSize(300, 220);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EuMacroWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    // Leaves before any member is touched, so a bad body costs neither the rows nor their time
    // stamps.
    if (!root) {
        onFetchFailed(feed::badJsonText());
        return;
    }
    m_hicpPeriod = root->value(QLatin1String("hicp_period")).toString();
    m_unempPeriod = root->value(QLatin1String("unemp_period")).toString();
    QList<Row> rows;
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.name = o.value(QLatin1String("name")).toString();
        // A row without a name is dropped, which also covers array entries that are not objects.
        if (row.name.isEmpty())
            continue;
        const pulse::Number hicp = pulse::numberOf(o, "hicp");
        const pulse::Number core = pulse::numberOf(o, "core");
        const pulse::Number unemp = pulse::numberOf(o, "unemp");
        row.hicp = hicp.value;
        row.hasHicp = hicp.present;
        row.core = core.value;
        row.hasCore = core.present;
        row.unemp = unemp.value;
        row.hasUnemp = unemp.present;
        // Marks a row as an aggregate, false when absent. It affects only the fonts and colour of
        // the row: aggregates count in the ranges and the median like any country.
        row.agg = o.value(QLatin1String("agg")).toBool(false);
        rows.append(row);
    }
    m_rows = rows;
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    // Stamped only for a readable reply, so after a failure the age still counts from the last
    // good one.
    m_fetchedAt = OwnStamp::now();
    const int64_t asOf = feed::epochMsOf(root->value(QLatin1String("as_of_ms")));
    // A missing, zero or negative time becomes 0, the mark on which asOfMs() and the header fall
    // back to the arrival time.
    m_asOfMs = asOf > 0 ? asOf : 0;
    // The header's freshness status is given this text, so an old error must not outlive a good
    // reply.
    m_lastError.clear();
    replied();
    markContentDirty();
}

void EuMacroWindow::onFetchFailed(const QString& message) {
    // The base class is told of the failure and returns the text to keep; the status line is built
    // from that and not from the raw message.
    m_lastError = failed(message);
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), m_lastError, feed::Separator::Hyphen);
    markContentDirty();
}

// Sorts a copy, so the rows keep the service's order. Rates of 3, 5, 6 and 9 give index 4 / 2 = 2
// and so 6, not the mean of 5 and 6.
double EuMacroWindow::unempMedian() const {
    QList<double> values;
    for (const Row& row : m_rows)
        if (row.hasUnemp)
            values.append(row.unemp);
    // Without this an empty list would be read at index 0.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Places the columns so that the second bar ends about 18 px before the right edge, with the core
// column or without. At 350 with core: names 110, HICP at 120, core at 166, bar at 212 and 33
// wide, unemployment at 253 and its bar from 299 to 332.
EuMacroWindow::Layout EuMacroWindow::layoutAt(int width) const {
    Layout l;
    // The core column needs both the width and at least one row with a core figure; otherwise its
    // space goes to the bars.
    l.showCore = width >= 350 && std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row& r) { return r.hasCore; });
    l.nameW = std::min((width - 20) / 3, 120);
    l.valW = l.showCore ? 46 : 50;
    l.hicpX = l.nameW + 10;
    l.coreX = l.hicpX + l.valW;
    l.barX = l.showCore ? l.coreX + l.valW : l.hicpX + l.valW;
    // 174 and 136 are the fixed widths beside the name column: the value columns, the gaps of 10
    // and 8, and the 18 px margin. The halved remainder goes to each bar.
    l.barW = l.showCore ? (width - l.nameW - 174) / 2 : (width - l.nameW - 136) / 2;
    l.unempX = l.barX + l.barW + 8;
    l.unempBarX = l.unempX + l.valW;
    return l;
}

EuMacroWindow::Range EuMacroWindow::hicpRange() const {
    return eu_macro_panel::rangeOver(
        m_rows, [](const Row& r) { return r.hasHicp; }, [](const Row& r) { return r.hicp; });
}

EuMacroWindow::Range EuMacroWindow::unempRange() const {
    return eu_macro_panel::rangeOver(
        m_rows, [](const Row& r) { return r.hasUnemp; }, [](const Row& r) { return r.unemp; });
}

QColor EuMacroWindow::inflationColour(double value) {
    if (value > 2.5)
        return kShort;
    return value < 1.8 ? kLong : kTextPrimary;
}

// Fixed bounds, with 4.5 and 8 neutral, while the unemployment bar is coloured against the median.
// Text and bar can therefore differ in colour.
QColor EuMacroWindow::unemploymentColour(double value) {
    if (value > 8)
        return kShort;
    return value < 4.5 ? kLong : kTextPrimary;
}

void EuMacroWindow::paintContent(QPainter& p, const QRect& r) {
    using rates::span;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = r.width();
    const int H = r.height();
    // The widget is set as opaque, so this fill is what removes the previous frame.
    p.fillRect(r, kBg);
    dense::StatusText status{m_statusText, kTextMuted};
    // Only the plain live status is replaced by an age reading; other status texts are shown as
    // they are.
    if (!m_rows.isEmpty() && m_statusText == QLatin1String("LIVE"))
        // The service's own "as of" when it sent one, else when the reply landed.
        status = m_asOfMs > 0 ? dense::freshnessStatus(m_asOfMs, true, m_lastError, fixedOrWallNowMs())
                              : dense::freshnessStatus(m_fetchedAt, true, m_lastError);
    const int headerBottom =
        dense::panelHeader(p, W, QStringLiteral("EU MACRO"), status.text, status.colour, QString(), false);
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, span(16, headerBottom, W - 17, H - 1),
                           feed::emptyNote(m_statusText, "Awaiting EU macro data..."), true);
        return;
    }
    const int top = dense::sectionBanner(p, 10, headerBottom + 4, W - 20,
                                         QStringLiteral("INFLATION vs UNEMPLOYMENT  ANNUAL %"), 15);
    const Layout l = layoutAt(W);
    const QFont base = p.font();

    // The columns are placed left to right once; an Arabic desk reads them from the right.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    p.setFont(pulse::fontOf(base, 700, 7.5));
    p.setPen(kAccentDim);
    p.drawText(side.box(span(12, top, l.nameW + 7, top + 12)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Country"));
    // A value column's head longer than the column in the trader's language ("SOUS-JACENTE",
    // "SUBYACENTE") is set smaller to fit; drawn as it was, it ran into the head before it.
    dense::fittedCaption(p, side.box(QRect(l.hicpX, top, l.valW - 4, 13)), right, tr_("HICP"));
    if (l.showCore)
        dense::fittedCaption(p, side.box(QRect(l.coreX, top, l.valW - 4, 13)), right, tr_("CORE"));
    dense::fittedCaption(p, side.box(QRect(l.unempX, top, l.valW - 4, 13)), right, tr_("Unemp"));

    const int n = int(m_rows.size());
    // Of the 32 px, 15 are the column heads above the first row and 17 stay free below the rows.
    // The result sets the row height, the number of rows painted and the note on rows left out.
    const RowMetrics metrics = rowsIn(H - top - 32, n);
    const int rowH = metrics.rowH;
    const Range hicp = hicpRange();
    const Range unemp = unempRange();
    const double median = unempMedian();
    const QFont rowFont = pulse::fontOf(base, 400, 8.5);
    const QFont aggFont = pulse::fontOf(base, 700, 8.5);
    // Draws one percentage, or a muted dash when the figure is missing. The colour passed in is
    // then ignored, so callers may compute it from the stored 0.
    const auto figure = [&](const QRect& cell, bool has, double value, const QColor& colour) {
        p.setPen(has ? colour : kTextMuted);
        dense::fittedFigure(p, side.box(cell), right, has ? numtext::asprintf("%.1f%%", value) : QStringLiteral("-"));
    };
    for (int i = 0; i < metrics.shown; ++i) {
        const Row& row = m_rows.at(i);
        const int y = top + 15 + i * rowH;
        // Painted first, as the row's text and bars go on top of it.
        dense::zebraRow(p, side.box(QRect(10, y, W - 20, rowH)), i, 0.0, 0);
        p.setFont(row.agg ? aggFont : rowFont);
        p.setPen(row.agg ? kAccent : kTextPrimary);
        // A member's name in the trader's language may be longer than the English one.
        dense::fittedCaption(p, side.box(span(12, y, l.nameW + 5, y + rowH - 1)),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter), trCountry(row.name));
        // Back to the regular font, so an aggregate row is bold in its name only.
        p.setFont(rowFont);
        // Each range bar is placed with its column; its scale runs low to high as the chart axes do.
        figure(QRect(l.hicpX, y, l.valW - 4, rowH), row.hasHicp, row.hicp, inflationColour(row.hicp));
        if (row.hasHicp)
            dense::rangeBar(p, side.box(QRect(l.barX, y, l.barW, rowH)), hicp.low, hicp.high, row.hicp, 2.0,
                            row.hicp >= 2 ? kShort : kLong);
        if (l.showCore)
            figure(QRect(l.coreX, y, l.valW - 4, rowH), row.hasCore, row.core, inflationColour(row.core));
        figure(QRect(l.unempX, y, l.valW - 4, rowH), row.hasUnemp, row.unemp, unemploymentColour(row.unemp));
        // Strictly above the median, so the row that supplies the median is kLong.
        if (row.hasUnemp)
            dense::rangeBar(p, side.box(QRect(l.unempBarX, y, l.barW, rowH)), unemp.low, unemp.high, row.unemp, 0.0,
                            row.unemp > median ? kShort : kLong);
    }
    p.setFont(base);

    QString footer = metrics.cutNote(n);
    const QString dash = QStringLiteral("-");
    // Both periods go into one arg() call, which fills the places in a single pass; a percent sign
    // inside a period can't be taken for a place.
    footer += tr_("HICP %1 - Unemp %2 - bars = EU range, tick = 2% target - core = ex energy/food - src "
                  "Eurostat CC-BY")
                  .arg(m_hicpPeriod.isEmpty() ? dash : m_hicpPeriod, m_unempPeriod.isEmpty() ? dash : m_unempPeriod);
    dense::legendFooter(p, r, footer, {{tr_("above"), kShort}, {tr_("below"), kLong}}, true);
}

} // namespace quorvane
