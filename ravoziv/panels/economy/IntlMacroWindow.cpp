// The global macro matrix; see IntlMacroWindow.h.
#include "panels/economy/IntlMacroWindow.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/economy/pulse.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

// Turns a reply into country rows and paints them as a table whose cells are shaded by z-score.
// onFetched() replaces the rows, the as-of time and the status together, while a failure changes
// just the status, so rows already held stay on screen. paintContent() works out the column
// statistics and the year range from the rows at each paint, so no derived figure can go stale.
// value() and has() let one loop serve the four indicators; value() cannot tell a missing figure
// from a real one, so has() is asked first.
double IntlMacroWindow::Row::value(Metric m) const {
    switch (m) {
    case Gdp:
        return gdp;
    case Cpi:
        return cpi;
    case Unemp:
        return unemp;
    case Cab:
        return cab;
    }
    return 0;
}

bool IntlMacroWindow::Row::has(Metric m) const {
    switch (m) {
    case Gdp:
        return hasGdp;
    case Cpi:
        return hasCpi;
    case Unemp:
        return hasUnemp;
    case Cab:
        return hasCab;
    }
    return false;
}

IntlMacroWindow::IntlMacroWindow(EngineHandle* engine, QWidget* parent)
    : ShownFeedPanel(engine, {kPath, 3600000, "World Bank upstream unavailable"}, parent),
      m_statusText(feed::connectingText()) {
    setMinimumSize(340, 240);
    // Qt does not clear the background of an opaque widget, so paintContent() has to fill its
    // whole rectangle before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void IntlMacroWindow::onFetched(const QByteArray& body) {
    const auto root = feed::replyObject(body);
    if (!root) {
        // A body that does not parse takes the failure path and returns before the rows are
        // touched.
        onFetchFailed(feed::badJsonText());
        return;
    }
    QList<Row> rows;
    for (const QJsonValue& v : root->value(QLatin1String("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        Row row;
        row.country = o.value(QLatin1String("country")).toString();
        // An element that is no object ends here as well, since it reads as an object without a
        // country. A named country with no figures is kept and shows dashes.
        if (row.country.isEmpty())
            continue;
        const pulse::Number gdp = pulse::numberOf(o, "gdp");
        const pulse::Number cpi = pulse::numberOf(o, "cpi");
        const pulse::Number unemp = pulse::numberOf(o, "unemp");
        const pulse::Number cab = pulse::numberOf(o, "cab");
        row.gdp = gdp.value;
        row.hasGdp = gdp.present;
        row.cpi = cpi.value;
        row.hasCpi = cpi.present;
        row.unemp = unemp.value;
        row.hasUnemp = unemp.present;
        row.cab = cab.value;
        row.hasCab = cab.present;
        row.year = o.value(QLatin1String("year")).toString();
        rows.append(row);
    }
    // The list is swapped in whole, so a reply with no usable rows empties the table. It must come
    // before the status, which depends on whether rows are held.
    m_rows = rows;
    m_asOfMs = feed::epochMsOf(root->value(QLatin1String("as_of_ms")));
    m_statusText = feed::replyStatus(!m_rows.isEmpty());
    replied();
    markContentDirty();
}

void IntlMacroWindow::onFetchFailed(const QString& message) {
    m_statusText = feed::failureStatus(!m_rows.isEmpty(), failed(message), feed::Separator::Hyphen);
    markContentDirty();
}

// Two passes: the first counts and averages the figures present, the second sums their squared
// distances from that mean. Missing figures are left out, not taken as 0. For 2, 4 and 6 the mean
// is 4, the squares sum to 8 and sd is the root of 8/3, about 1.63.
IntlMacroWindow::ColumnStats IntlMacroWindow::columnStats(const QList<Row>& rows, Metric metric) {
    ColumnStats s;
    double sum = 0;
    for (const Row& row : rows) {
        if (row.has(metric)) {
            sum += row.value(metric);
            ++s.n;
        }
    }
    // Returns before the division by n; the zeros in s then stand for an empty column.
    if (s.n == 0)
        return s;
    s.mean = sum / s.n;
    if (s.n < 2)
        return s;
    double squares = 0;
    for (const Row& row : rows)
        if (row.has(metric))
            squares += (row.value(metric) - s.mean) * (row.value(metric) - s.mean);
    s.sd = std::sqrt(squares / s.n);
    return s;
}

// The negated test catches a NaN deviation as well as one near 0, so the division below has a
// usable divisor. With mean 4 and sd 2, a value of 7 scores +1.5 for Gdp but -1.5 for Cpi, where
// higher is worse.
double IntlMacroWindow::zScore(const ColumnStats& stats, Metric metric, double value) {
    if (!(stats.sd > 1e-9))
        return 0;
    const double z = (value - stats.mean) / stats.sd;
    return metric == Cpi || metric == Unemp ? -z : z;
}

QString IntlMacroWindow::vintageRange(const QList<Row>& rows) {
    int first = 9999;
    int last = 0;
    bool any = false;
    for (const Row& row : rows) {
        // toInt() gives 0 for text that is no whole number, so an empty or odd year is dropped by
        // the check below. Years "2022", "" and "2023" give "2022-2023".
        const int year = row.year.toInt();
        if (year <= 1900)
            continue;
        any = true;
        first = std::min(first, year);
        last = std::max(last, year);
    }
    if (!any)
        return QStringLiteral("-");
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

void IntlMacroWindow::paintContent(QPainter& p, const QRect& r) {
    using rates::span;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int W = r.width();
    const int H = r.height();
    p.fillRect(r, kBg);
    dense::StatusText status{m_statusText, kTextMuted};
    // Just a live status over held rows is exchanged for one based on the data's age; a failure or
    // connecting text is shown as it stands.
    if (!m_rows.isEmpty() && m_statusText == QLatin1String("LIVE"))
        status = dense::freshnessStatus(m_asOfMs, true, QString(), fixedOrWallNowMs());
    const int headerBottom =
        dense::panelHeader(p, W, QStringLiteral("GLOBAL MACRO MATRIX"), status.text, status.colour, QString(), false);
    if (m_rows.isEmpty()) {
        dense::honestEmpty(p, span(16, headerBottom, W - 17, H - 1),
                           feed::emptyNote(m_statusText, "Awaiting data..."), true);
        return;
    }
    const int tableTop =
        dense::sectionBanner(p, 10, headerBottom + 4, W - 20, QStringLiteral("MAJOR ECONOMIES - LATEST ANNUAL"), 15);
    // The current account column goes when no row carries it. Cab is the last Metric, so with
    // three columns the index k still matches the enum.
    const bool anyCab = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.hasCab; });
    const int columns = anyCab ? 4 : 3;
    // Columns share what is left after 116 px, between 54 and 80 px wide, and sit against the
    // right edge. With four columns, W = 340 gives 56 and colX0 = 106; W = 600 is held to 80 and
    // gives colX0 = 270, the spare width going to the country names.
    const int colW = std::min(std::max((W - 116) / columns, 54), 80);
    const int colX0 = W - 10 - columns * colW;
    const QFont base = p.font();

    // The columns are placed left to right once; an Arabic desk reads them from the right. The
    // boxes are placed already, so a figure keeps its sign before it ("+2.1").
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::Alignment right = side.align(Qt::AlignRight | Qt::AlignVCenter);
    p.setFont(pulse::fontOf(base, 700, 7.5));
    p.setPen(kAccent);
    p.drawText(side.box(span(14, tableTop, colX0 - 1, tableTop + 14)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("Country"));
    // The order must follow Metric, because the cells below turn the same index into a Metric.
    const QString headings[] = {tr_("GDP%"), tr_("CPI%"), tr_("Unemp%"), tr_("C/A%")};
    for (int k = 0; k < columns; ++k)
        p.drawText(side.box(QRect(colX0 + k * colW, tableTop, colW, 15)), Qt::AlignCenter, headings[k]);
    p.setPen(kBorder);
    p.drawLine(10, tableTop + 14, W - 10, tableTop + 14);

    const int n = int(m_rows.size());
    const RowMetrics metrics = rowsIn(H - tableTop - 32, n);
    const int rowH = metrics.rowH;
    std::array<ColumnStats, 4> stats;
    // The statistics cover all the rows held, including those that do not fit, so the shading does
    // not change with the panel's height.
    for (int k = 0; k < 4; ++k)
        stats[k] = columnStats(m_rows, Metric(k));
    const QFont rowFont = pulse::fontOf(base, 400, 9);
    const QFont countryFont = pulse::fontOf(base, 700, 9);
    const Qt::LayoutDirection desk = p.layoutDirection();
    for (int i = 0; i < metrics.shown; ++i) {
        const Row& row = m_rows.at(i);
        const int y = tableTop + 15 + i * rowH;
        dense::zebraRow(p, side.box(QRect(10, y, W - 20, rowH)), i, 0.0, 0);
        p.setFont(countryFont);
        p.setPen(kAccentDim);
        // A country's name in the trader's language may be longer than the English one.
        dense::fittedCaption(p, side.box(span(14, y, colX0 - 5, y + rowH - 1)),
                             side.align(Qt::AlignLeft | Qt::AlignVCenter), trCountry(row.country));
        p.setFont(rowFont);
        // The figures are drawn left to right so that a sign stays in front of its number; the
        // desk's direction is put back after the cells, before the next country's name.
        p.setLayoutDirection(Qt::LeftToRight);
        for (int k = 0; k < columns; ++k) {
            const Metric metric = Metric(k);
            const int colX = colX0 + k * colW;
            const QRect text = side.box(QRect(colX, y, colW - 6, rowH));
            if (!row.has(metric)) {
                p.setPen(kTextMuted);
                p.drawText(text, right, QStringLiteral("-"));
                continue;
            }
            const double v = row.value(metric);
            // The shade comes from the z-score with 2 as its range, not from the figure itself, so
            // columns of different size compare. It is painted before the text that lies on it.
            dense::heatCellSigned(p, side.box(QRect(colX + 1, y + 1, colW - 2, rowH - 2)), zScore(stats[k], metric, v),
                                  2.0);
            p.setPen(kTextPrimary);
            // Growth and the current account can be read either side of zero and carry a plus;
            // inflation and unemployment show a sign only when negative.
            p.drawText(text, right, numtext::asprintf(metric == Gdp || metric == Cab ? "%+.1f" : "%.1f", v));
        }
        p.setLayoutDirection(desk);
    }
    p.setFont(base);

    QString footer = metrics.cutNote(n);
    // The years are taken from all the rows held, like the shading, and the note about cut rows
    // comes first.
    footer += tr_("heat = z vs cross-country avg, clamped +/-2sigma - vintages %1 - src World Bank")
                  .arg(vintageRange(m_rows));
    dense::legendFooter(p, r, footer, {{tr_("better"), kLong}, {tr_("worse"), kShort}}, true);
}

} // namespace quorvane
