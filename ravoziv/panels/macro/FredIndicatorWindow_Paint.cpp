// The single-indicator chart's picture and its table of prints; see FredIndicatorWindow.h.
#include "panels/macro/FredIndicatorWindow.h"

#include "data/PanelDataFetcher.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/PaintStamps.h"
#include "panels/macro/macro.h"
#include "render/dense.h"
#include "selftest/FixedClock.h"
#include "core/numtext.h"

namespace quorvane {

namespace chart_paint {

constexpr double kNoLine = std::numeric_limits<double>::quiet_NaN();

// The colours of the compare lines, in order; the sixth line shares the main line's.
QColor comparePalette(int i) {
    switch (i % 6) {
    case 0:
        return kLong;
    case 1:
        return kShort;
    case 2:
        return kAccent;
    case 3:
        return kChart4;
    case 4:
        return kChart5;
    default:
        return QColor(6, 182, 212);
    }
}

QString signedFixedMinus(double value, int decimals) { return macro::signedFixed(value, decimals); }

struct DecimalWidths {
    int integer = 0;
    int fraction = 0;
};

} // namespace chart_paint

void FredIndicatorWindow::paintContent(QPainter& p, const QRect& rect) {
    using namespace chart_paint;
    if (m_labelsLocale != currentLocale())
        relabel();
    const int W = rect.width();
    const int H = rect.height();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // ---- header status ----
    QString status;
    QColor statusColour;
    if (m_live && !m_lastError.isEmpty()) {
        status = QStringLiteral("STALE");
        statusColour = kLedReconnecting;
    } else if (m_live) {
        const dense::StatusText vintage = dense::dataVintage(m_asOf, m_changeText.isEmpty() ? m_sub : m_changeText);
        if (!vintage.text.isEmpty()) {
            status = vintage.text;
            statusColour = vintage.colour;
        } else {
            const dense::StatusText fresh =
                dense::freshnessStatus(m_lastSuccess, true, QString());
            status = fresh.text;
            statusColour = fresh.colour;
        }
    } else {
        status = m_statusText;
        statusColour = kTextMuted;
    }
    if (!m_live) {
        p.fillRect(rect, kBg);
        m_tableWidth = 0;
        const int S = dense::panelHeader(p, W, m_title, status, statusColour, QString(), false);
        // The feed was reached when it answered too much: say that, not that it was unreachable.
        // The reason is filled into its sentence, so the sentence is looked up here and painted
        // as it stands.
        const QString offline = PanelDataFetcher::isTooLargeText(m_lastError)
                                    ? tr_("Couldn't show the data feed: %1").arg(trShown(m_lastError))
                                    : tr_("Couldn't reach the data feed");
        dense::honestEmpty(p, QRect(16, S, W - 32, H - S),
                           m_statusText == QLatin1String("OFFLINE") ? offline : tr_("Awaiting data\u2026"), true);
        return;
    }

    // ---- layout: the lines above the chart, the band, the table and the chart's options ----
    const int S = 22; // the header band's bottom, as panelHeader gives it
    const int F = H > 167 ? 16 : 0;
    int room = H - S - 32 - F;
    int y = S + 32;
    const bool subShown = !m_sub.isEmpty() && room >= 59;
    if (subShown) {
        room -= 13;
        y = S + 45;
    }
    const int statsY = y;
    const bool statsShown = room >= 81;
    if (statsShown)
        y += 18;
    const int T = y + 2;
    const int B = H - F - 3;
    const int band = B - T + 1;
    const bool tableShown = W >= 620 && band >= 130 && m_spark.size() >= 6;
    m_tableWidth = tableShown ? (W < 744 ? 186 : std::min(W / 4, 250)) : 0;
    const int chartRight = tableShown ? W - 23 - m_tableWidth : W - 11;
    const ShownWindow shown = shownWindow();
    const QList<double> values = m_spark.mid(shown.first, shown.count);
    // A period without a print is a gap in the line: the colour, the zero line and the range read
    // the prints held.
    const QList<double> held = dense::finiteValues(values);
    const bool charted = held.size() >= 2 && band >= 16;
    // An Arabic desk reads the panel from the right: the figure there and the table of prints at the
    // left, beside the chart, whose time still runs left to right as charts on an Arabic desk draw
    // it. The hover reads the chart where it is drawn.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    m_chartRect = charted ? side.box(QRect(QPoint(10, T), QPoint(chartRight, B))) : QRect(QPoint(0, 0), QPoint(-1, -1));
    const QRectF chartArea(m_chartRect.left(), m_chartRect.top(), m_chartRect.width(), m_chartRect.height());
    dense::ProChartOpts o;
    if (charted) {
        const double last = held.last();
        const double reference = held.size() >= 4 ? held[held.size() - 4] : held.first();
        o.color = m_upIsGood == (last - reference >= 0) ? kLong : kShort;
        o.format = [this](double v) { return axisFormat(v); };
        const auto [mn, mx] = std::minmax_element(held.begin(), held.end());
        o.baseline = *mn < 0 && *mx > 0 ? 0.0 : kNoLine;
        o.benchmark = m_hasAvg ? m_avg : kNoLine;
        if (m_longLabels.size() == m_spark.size())
            o.labels = m_longLabels.mid(shown.first, shown.count);
        if (m_pointDates.size() == m_spark.size())
            o.dates = m_pointDates.mid(shown.first, shown.count);
        o.gridTicks = 4;
        o.fillArea = false;
        o.endPill = false;
        o.markExtremes = true;
        o.showMa = false;
        o.showBand = false;
        o.maWindow = 0;
        o.forecast = false;
        o.forecastHorizon = 0;
        o.changePanels = false;
        if (!m_compare.isEmpty()) {
            o.color = comparePalette(0);
            o.name = macro::shownLineName(m_primaryLabel);
            o.baseline = kNoLine;
            o.benchmark = kNoLine;
            for (int i = 0; i < m_compare.size(); ++i)
                o.series.append({m_compare[i].values, comparePalette(i + 1), macro::shownLineName(m_compare[i].label)});
        }
    }
    // A hovered point only counts inside the shown window of the series as it is now.
    const int hover = charted && m_hoverIndex >= shown.first && m_hoverIndex < shown.first + shown.count &&
                              m_hoverIndex < m_spark.size()
                          ? m_hoverIndex - shown.first
                          : -1;

    // ---- the picture with no hover ----
    const auto paintChart = [&](QPainter& p) {
        p.fillRect(rect, kBg);
        dense::panelHeader(p, W, m_title, status, statusColour, QString(), false);
        const QFont base = p.font();
        const QRect headline(10, S + 6, W - 20, 24);
        p.setFont(macro::sized(base, 700, 12));
        p.setPen(kTextPrimary);
        p.drawText(headline, side.align(Qt::AlignLeft | Qt::AlignVCenter), fmt(m_value));
        if (m_hasChange) {
            p.setFont(macro::sized(base, 700, 10));
            p.setPen(m_upIsGood == (m_change >= 0) ? kLong : kShort);
            p.drawText(headline, side.align(Qt::AlignRight | Qt::AlignVCenter),
                       !m_changeText.isEmpty() ? macro::shownChange(m_changeText)
                                               : numtext::asprintfPlusOnZero("%+.*f", std::max(m_decimals, 0), m_change));
        }
        if (subShown) {
            p.setFont(macro::sized(base, 400, 8));
            p.setPen(kTextDimmed);
            p.drawText(QRect(10, S + 32, W - 20, 12), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       trServiceSentence(m_sub));
        }
        if (statsShown) {
            QStringList parts;
            if (m_hasAvg)
                parts << trServiceSentence(m_avgLabel) + QLatin1Char(' ') + fmt(m_avg);
            if (m_hasYoy)
                parts << tr_("YoY %1").arg(numtext::asprintfPlusOnZero("%+.1f%%", m_yoyPct));
            if (m_hasRange)
                parts << numtext::number(m_rangeLo, 'f', m_decimals) + QStringLiteral("\u2013") +
                             numtext::number(m_rangeHi, 'f', m_decimals);
            const QFont statFont = macro::sized(base, 400, 7.5, 102);
            p.setFont(statFont);
            p.setPen(kTextMuted);
            p.drawText(
                QRect(10, statsY, W - 20, 15), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                QFontMetrics(statFont).elidedText(parts.join(QStringLiteral("   \u00b7   ")), Qt::ElideRight, W - 20));
        }
        if (tableShown)
            drawObservations(p, side.box(QRect(W - m_tableWidth - 10, T, m_tableWidth, band)), 15);
        bool shaded = false;
        if (charted) {
            // The chart's labels and readout are cut from the panel's own font, whatever the
            // lines above it set.
            p.setFont(base);
            dense::g_lastProChartDrewRecession = false;
            m_plotRect = dense::proChart(p, chartArea, values, o);
            shaded = dense::g_lastProChartDrewRecession;
        } else {
            m_plotRect = QRectF();
        }
        if (H > 167)
            dense::legendFooter(
                p, rect,
                shaded ? QStringLiteral(
                             "hover for value \u00b7 blue improving \u00b7 red deteriorating \u00b7 shaded = NBER "
                             "recession")
                       : QStringLiteral("hover for value \u00b7 blue improving \u00b7 red deteriorating"),
                {}, false);
    };
    if (hover < 0) {
        paintChart(p);
        return;
    }
    // The pointer moves over a chart that stays: the chart with no hover is kept whole, and only
    // the readout is drawn over it, last, as the chart itself would draw it.
    PaintStamps::Signature sig;
    sig.add(int64_t(W)).add(int64_t(H)).add(m_paintGeneration).add(int64_t(currentThemeRef()));
    sig.add(currentLocale()).add(status).add(int64_t(statusColour.rgba()));
    sig.add(int64_t(shown.first)).add(int64_t(shown.count));
    const QFont panelFont = p.font();
    m_stamps.drawOpaqueBase(p, QStringLiteral("chart"), sig, QRectF(rect), paintChart);
    p.setFont(panelFont);
    o.hoverIndex = hover;
    dense::proChartHover(p, chartArea, values, o);
}

void FredIndicatorWindow::drawObservations(QPainter& p, const QRect& table, int h) {
    using namespace chart_paint;
    const int n = int(m_spark.size());
    const int left = table.left();
    const int top = table.top();
    const int wt = table.width();
    const int bottom = table.bottom();
    if (n < 2 || wt < 120)
        return;
    p.save();
    const bool dated = m_shortLabels.size() == n;
    const QFont base = p.font();
    const QFont body = macro::sized(base, 400, 8.5);
    const QFontMetrics fm(body);
    // A date as another language writes it can be wider than the English one: the period column
    // grows to its widest label as long as the values keep room for a few digits.
    int periodWidth = dated ? 66 : 52;
    if (dated) {
        int widest = 0;
        for (const QString& label : m_shortLabels)
            widest = std::max(widest, fm.horizontalAdvance(label));
        periodWidth = std::clamp(widest + 6, periodWidth, std::max(periodWidth, wt - 67 - 40));
    }

    // An Arabic desk reads the columns from the right, the period at the table's right edge.
    const dense::TableSpan side = dense::tableSpan(p, left, wt);
    p.setFont(macro::sized(base, 700, 7.5, 108));
    p.setPen(kAccentDim);
    p.drawText(side.box(QRect(left, top, periodWidth, 13)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
               dated ? tr_("PERIOD") : tr_("PRINT"));
    p.drawText(side.box(QRect(QPoint(left + periodWidth, top), QPoint(left + wt - 67, top + 12))),
               side.align(Qt::AlignRight | Qt::AlignVCenter), tr_("VALUE"));
    p.drawText(side.box(QRect(left + wt - 66, top, 54, 13)), side.align(Qt::AlignRight | Qt::AlignVCenter),
               tr_("STEP"));
    p.setPen(QPen(kBorder, 1));
    p.drawLine(QPoint(left, top + 12), QPoint(table.right(), top + 12));

    p.setFont(body);
    DecimalWidths widths;
    for (double v : m_spark) {
        const QString text = numtext::number(v, 'f', m_decimals);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            widths.integer = std::max(widths.integer, fm.horizontalAdvance(text));
        } else {
            widths.integer = std::max(widths.integer, fm.horizontalAdvance(text.left(dot)));
            widths.fraction = std::max(widths.fraction, fm.horizontalAdvance(text.mid(dot)));
        }
    }
    for (int k = 0; k < n; ++k) {
        const int index = n - 1 - k;
        const int rowTop = top + 14 + k * h;
        if (rowTop + h > bottom) {
            p.setFont(macro::sized(base, 400, 7.5));
            p.setPen(kTextDimmed);
            p.drawText(QRect(left, rowTop, wt, 12), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                       trCount("showing %1 of %2 print", "showing %1 of %2 prints", n)
                           .arg(QString::number(k), QString::number(n)));
            break;
        }
        const bool newest = k == 0;
        dense::zebraRow(p, QRect(left, rowTop, wt, h), k, 0, 0);
        p.setFont(body);
        p.setPen(newest ? kTextSecondary : kTextDimmed);
        const QString period = dated    ? m_shortLabels[index]
                               : newest ? tr_("latest")
                                        : QString(QChar(0x2212)) + QString::number(k);
        p.drawText(side.box(QRect(left, rowTop, periodWidth, h)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   fm.elidedText(period, Qt::ElideRight, periodWidth - 4));
        dense::drawDecimalAligned(p,
                                  side.box(QRect(QPoint(left + periodWidth, rowTop),
                                                 QPoint(left + wt - 73, rowTop + h - 1))),
                                  numtext::number(m_spark[index], 'f', m_decimals), widths.integer, widths.fraction,
                                  newest ? kTextPrimary : kTextSecondary);
        if (index > 0) {
            const double step = m_spark[index] - m_spark[index - 1];
            dense::drawDecimalAligned(p, side.box(QRect(left + wt - 66, rowTop, 54, h)),
                                      signedFixedMinus(step, m_decimals),
                                      widths.integer, widths.fraction,
                                      step > 0   ? kLong
                                      : step < 0 ? kShort
                                                 : kTextMuted);
        }
    }
    p.restore();
}

} // namespace quorvane
