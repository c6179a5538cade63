// The dollar swap lines panel; see FxSwapLinesWindow.h.
#include "panels/rates/FxSwapLinesWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/kit/FeedStatus.h"
#include "panels/rates/RatesFormats.h"
#include "render/dense.h"
#include "ui/graph.h"
#include "core/numtext.h"

namespace quorvane {

using rates::span;

// Reads the swap-line document into a total, a regime word, counterparty rows and a weekly
// history, then paints them from top to bottom. The base class does the fetching and calls
// readDocument, and paintContent begins with the base's paintFrame, which ends the paint when
// there is no data. Each painted block hands its lower edge to the next, so the chart gets
// whatever height the rows leave. Row bars are scaled to the largest row and weekly bars to a unit
// chosen from the largest week.
FxSwapLinesWindow::FxSwapLinesWindow(EngineHandle* engine, QWidget* parent)
    : FreshnessPanel(engine, kPath, 3600000, parent) {
    setMinimumSize(360, 300);
}

QString FxSwapLinesWindow::termRateText(const Swap& swap) {
    QString text;
    // The flags decide what is written, not the values, so a rate of 0 that the service did send
    // still reads "0.00%". A term of 7 without a rate gives "7d" with no separator.
    if (swap.termPresent)
        text = QString::asprintf("%dd", swap.termDays);
    if (swap.ratePresent) {
        if (!text.isEmpty())
            text += QStringLiteral(" \u00b7 ");
        text += numtext::asprintf("%.2f%%", swap.rate);
    }
    return text;
}

FxSwapLinesWindow::Unit FxSwapLinesWindow::unitFor(double largest) {
    // Tested from the largest down, as a big amount passes the lower bounds too. 2.5e9 fails the
    // first test, passes the second and is plotted as 2.5 under "$B". Amounts below 1000 get a
    // scale of 1, so dividing by the scale is always defined.
    if (largest >= 1e12)
        return {"$T", 1e12};
    if (largest >= 1e9)
        return {"$B", 1e9};
    if (largest >= 1e6)
        return {"$M", 1e6};
    if (largest >= 1000)
        return {"$K", 1000};
    return {"$", 1};
}

bool FxSwapLinesWindow::readDocument(const QJsonObject& root) {
    // A total the reply lacks is unknown (NaN, a dash): read as 0 the headline said "$0",
    // no dollars out to any central bank, above rows that show dollars out.
    m_total = feed::figureOrGap(root.value(QLatin1String("total_outstanding")));
    m_regime = root.value(QLatin1String("regime")).toString();
    m_asOf = root.value(QLatin1String("as_of")).toString();
    // The lists are rebuilt for each document, so a counterparty that the service drops leaves the
    // table.
    m_swaps.clear();
    for (const QJsonValue& v : root.value(QLatin1String("counterparties")).toArray()) {
        const QJsonObject o = v.toObject();
        Swap s;
        s.shortName = o.value(QLatin1String("short")).toString();
        // The short name is the row's only label, so an entry without one is passed over.
        if (s.shortName.isEmpty())
            continue;
        // A missing amount becomes 0 here, and the paint shows a dash for an amount that is not
        // above 0.
        s.outstanding = o.value(QLatin1String("outstanding")).toDouble();
        s.lastAmount = o.value(QLatin1String("last_amount")).toDouble();
        s.lastDate = o.value(QLatin1String("last_date")).toString();
        const QJsonValue rate = o.value(QLatin1String("rate"));
        s.ratePresent = rate.isDouble();
        s.rate = rate.toDouble();
        const QJsonValue term = o.value(QLatin1String("term_days"));
        s.termPresent = term.isDouble();
        s.termDays = term.toInt();
        s.outstandingNow = o.value(QLatin1String("is_outstanding")).toBool();
        m_swaps.append(s);
    }
    m_history.clear();
    for (const QJsonValue& v : root.value(QLatin1String("history")).toArray())
        m_history.append(v.toObject().value(QLatin1String("amount")).toDouble());
    // The panel counts as filled only with a regime word and at least one named counterparty. A
    // missing total or history does not matter here, since the paint copes with both.
    return !m_regime.isEmpty() && !m_swaps.isEmpty();
}

void FxSwapLinesWindow::paintContent(QPainter& p, const QRect& rect) {
    static constexpr Frame kFrame{"USD LIQUIDITY SWAPS", "Couldn't reach the swap-line feed",
                                  "Awaiting central-bank swap operations\u2026", true, false};
    const int y0 = paintFrame(p, rect, kFrame, kBgCard);
    // The base has already painted the note in place of the body.
    if (y0 < 0)
        return;
    const int W = rect.width();
    const int H = rect.height();
    // A word other than these two, an unknown one included, takes the calm colour.
    const QColor regimeColour = m_regime == QLatin1String("ELEVATED") ? kShortEdge
                                : m_regime == QLatin1String("STRESS") ? kShort
                                                                      : kLong;
    QFont headline = p.font();
    headline.setPointSize(12);
    headline.setWeight(QFont::Bold);
    p.setFont(headline);
    // The missing total is tested first, so its placeholder stays muted even under "STRESS".
    p.setPen(std::isnan(m_total)                      ? kTextMuted
             : m_regime == QLatin1String("STRESS") ? kShort
                                                   : kTextPrimary);
    // The reading and the columns are placed left to right once; an Arabic desk reads them from
    // the right: the total at the right edge, the regime's pill at the left.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    dense::fittedFigure(p, side.box(span(10, y0 + 8, W - 11, y0 + 39)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                        numtext::orMissing(m_total, [&] { return dense::fmtCompactDollars(m_total); }));
    if (!m_regime.isEmpty()) {
        const QString regime = trShown(m_regime);
        QRect pill = span(10, y0 + 16, W - 11, y0 + 31);
        if (side.mirrored) {
            // The pill is laid at its box's right end: its box is held to the pill's own width.
            QFont f = p.font();
            f.setWeight(QFont::Bold);
            f.setPointSizeF(8.5);
            // The 10 pixels are room around the word, and the cap keeps a long word inside the
            // row. A word 60 pixels wide gets a box of 70, set at the right end and then mirrored
            // to the left.
            const int width = std::min(QFontMetrics(f).horizontalAdvance(regime) + 10, pill.width());
            pill = side.box(QRect(pill.right() - width + 1, pill.top(), width, pill.height()));
        }
        dense::endLabelPill(p, pill, regimeColour, regime);
    }
    p.setFont(uiFont(8));
    p.setPen(kTextDimmed);
    p.drawText(side.box(span(10, y0 + 40, W - 11, y0 + 51)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("USD outstanding to foreign central banks"));
    const int b = dense::sectionBanner(p, 10, y0 + 58, W - 20, QStringLiteral("SWAP LINES"), 15);

    const auto cell = [&side](int x1, int y1, int x2, int y2) { return side.box(rates::span(x1, y1, x2, y2)); };
    p.setFont(uiFont(8, QFont::Bold));
    p.setPen(kAccentDim);
    p.drawText(cell(14, b + 1, 55, b + 13), side.align(Qt::AlignLeft | Qt::AlignVCenter), tr_("CB"));
    p.drawText(cell(56, b + 1, W - 169, b + 13), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("OUTSTANDING"));
    p.drawText(cell(W - 158, b + 1, W - 67, b + 13), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               tr_("TERM \u00b7 RATE"));
    p.drawText(cell(W - 66, b + 1, W - 15, b + 13), side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("LAST"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(cell(10, b + 13, W - 10, b + 13).topLeft(), cell(10, b + 13, W - 10, b + 13).topRight());

    // Starting at 0 means that m stays 0 when no row has an amount, and then no bar is drawn.
    double m = 0;
    for (const Swap& s : m_swaps)
        m = std::max(m, s.outstanding);
    int yb = b + 14;
    for (qsizetype i = 0; i < m_swaps.size(); ++i) {
        const int t = b + 14 + 18 * int(i);
        // yb ends as the first free y under the table. If the loop stops early it is the top of
        // the row that did not fit, otherwise the lower edge of the last row.
        yb = t;
        // Keeps room below the rows for the chart and the footer. The last row drawn starts at H -
        // 105 or higher, so yb is at most H - 87, which passes the height test for the chart.
        if (t > H - 105)
            break;
        yb = t + 18;
        const Swap& s = m_swaps[i];
        dense::zebraRow(p, cell(10, t, W - 11, t + 17), int(i), 0, 0);
        p.setFont(uiFont(9, QFont::Bold));
        // The colour follows the service's own flag, not the amount, so the two are read
        // separately.
        p.setPen(s.outstandingNow ? kTextPrimary : kTextMuted);
        p.drawText(cell(14, t, 55, t + 17), side.align(Qt::AlignLeft | Qt::AlignVCenter), s.shortName);
        // The bar's share is the amount over the largest row, so the largest one fills its box.
        // The figure is drawn afterwards and stays on top.
        if (s.outstanding > 0 && m > 0)
            side.paintTurned(p, span(58, t + 3, W - 165, t + 14),
                             [&](const QRect& bar) { dense::dataBar(p, bar, s.outstanding / m, kLong); });
        p.setFont(uiFont(9, QFont::Bold));
        p.setPen(s.outstandingNow ? kLong : kTextDimmed);
        p.drawText(cell(56, t, W - 169, t + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   s.outstanding > 0 ? dense::fmtCompactDollars(s.outstanding) : QStringLiteral("\u2014"));
        p.setFont(uiFont(8));
        p.setPen(kTextMuted);
        p.drawText(cell(W - 158, t, W - 67, t + 17), side.align(Qt::AlignLeft | Qt::AlignVCenter), termRateText(s));
        p.setPen(kTextDimmed);
        p.drawText(cell(W - 66, t, W - 15, t + 17), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   rates::shortDate(s.lastDate));
    }

    // One week is not enough for a chart, and a low panel leaves it out while the footer is still
    // painted.
    if (m_history.size() >= 2 && yb + 6 < H - 43) {
        double mx = 0;
        for (double v : m_history)
            mx = std::max(mx, v);
        // One unit serves the whole chart, so that bars, axis labels and caption agree. With a
        // largest week of 2.5e9, a week of 4e8 is plotted as 0.4 under "$B".
        const Unit unit = unitFor(mx);
        // The unit and the number of weeks are filled into the translated caption.
        const QString caption = trCount("WEEKLY USD PROVIDED \u00b7 %1 \u00b7 LAST %2 WEEK",
                                        "WEEKLY USD PROVIDED \u00b7 %1 \u00b7 LAST %2 WEEKS", m_history.size())
                                    .arg(QLatin1String(unit.name))
                                    .arg(m_history.size());
        const int c = dense::sectionBanner(p, 10, yb + 6, W - 20, caption, 15, true);
        QList<double> values, peaks;
        for (double v : m_history) {
            values.append(v / unit.scale);
            // The second list has the same length as the first, with NaN where there is no peak,
            // so both put a week at the same place. The tolerance marks near ties too: against a
            // largest week of 1000, 999.5 is marked and 998 is not. A history of zeros marks none.
            peaks.append(mx > 0 && v >= 0.999 * mx ? v / unit.scale : std::numeric_limits<double>::quiet_NaN());
        }
        double lo = 0, hi = 1;
        graph::rangeFor(values, &lo, &hi, 0.1);
        // The height is what is left between the banner and 17 pixels above the bottom edge, where
        // the footer goes.
        const graph::Plot plot = graph::layout(QRectF(10, c + 2, W - 20, H - c - 19), lo, hi, 3, 3);
        p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
        const QList<double> ticks = graph::drawGrid(p, plot, 0);
        graph::drawZeroLine(p, plot);
        graph::drawSeries(p, plot, values, kLong, graph::Series::Bars, 1);
        // Drawn after the full series, so that the peak weeks cover their plain bars.
        graph::drawSeries(p, plot, peaks, kAccentMag, graph::Series::Bars, 1);
        graph::drawSpine(p, plot);
        graph::drawValueLabels(p, plot, ticks, unit.scale > 1 ? 1 : 0);
    }

    // The separator is part of this text, so a missing date leaves no stray dot in the footer.
    const QString asOf = m_asOf.isEmpty() ? QString() : QStringLiteral(" \u00b7 ") + tr_("as of %1").arg(m_asOf);
    dense::legendFooter(
        p, rect, tr_("outstanding now \u00b7 weekly draws%1").arg(asOf),
        {{tr_("calm"), kLong}, {tr_("elevated"), kShortEdge}, {tr_("stress"), kShort}, {tr_("peak wk"), kAccentMag}},
        true);
}

} // namespace quorvane
