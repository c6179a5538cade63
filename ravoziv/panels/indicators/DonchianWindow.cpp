// The Donchian channel window; see DonchianWindow.h.
#include "panels/indicators/DonchianWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"

#include <QPainter>

namespace quorvane {

// Computes an entry channel and an exit channel over two separate periods and classifies the last
// close against them. computeFrom() also prepares the texts of the bottom row, so painting only
// places them. The channel comes first there, because both the state and the edge texts are taken
// from it. Painting scales the plot, fills the band, lays the lines over it and ends with four
// label and value cells.
DonchianWindow::DonchianWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("DONCHIAN"),
                      {{QStringLiteral("ENTRY"), ParamKind::Int, 5, 100, 1, 20},
                       {QStringLiteral("EXIT"), ParamKind::Int, 2, 60, 1, 10}},
                      QSize(640, 460)) {
    start();
}

DonchianWindow::~DonchianWindow() = default;

void DonchianWindow::clearResults() { m_channel = {}; }

void DonchianWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_channel = indicators::donchian(bars, entryPeriod(), exitPeriod());
    m_state = indicators::donchianState(bars, m_channel, exitPeriod());
    m_upperText = priceText(m_channel.upper.back());
    m_lowerText = priceText(m_channel.lower.back());
    m_periodsText = QStringLiteral("%1 / %2").arg(entryPeriod()).arg(exitPeriod());
    m_barsText = QString::number(bars.size());
}

dense::StatusText DonchianWindow::dataStatus() const {
    using S = indicators::DonchianState;
    // The two breakouts have their own colours and a missing range is muted; each remaining state
    // shares kAccentMag.
    const QColor colour = m_state == S::LongBreakout    ? kLong
                          : m_state == S::ShortBreakout ? kShort
                          : m_state == S::NoRange       ? kTextMuted
                                                        : kAccentMag;
    return {QStringLiteral("%1 · %2").arg(symbol(), tr_(indicators::donchianWord(m_state))), colour};
}

void DonchianWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size());
    const int entry = entryPeriod(), exit = exitPeriod();
    const int plotHeight = rect.height() - h - 57;
    // The channel lines run from slot entry to n - 1, so n >= entry + 2 gives them at least two
    // points: entry 20 with 22 bars draws slots 20 and 21.
    if (rect.width() < 76 || plotHeight < 60 || n < entry + 2)
        return;
    double lo = 0, hi = 1;
    // The scale comes from the two entry edges and the closes, read from slot entry on, where the
    // channel lines begin.
    rangeOf({&m_channel.lower, &m_channel.upper, &closes()}, entry, n - 1, &lo, &hi, 0.04);
    const graph::Plot plot = graph::layout(QRectF(8, h + kStripHeight, rect.width() - 16, plotHeight), lo, hi, 4, 10);
    if (plot.w < 50 || plot.h < 50)
        return;
    p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
    const QList<double> grid = graph::drawGrid(p, plot, 0);
    QColor band = kTextMuted;
    band.setAlpha(22);
    // Filled before the lines so that they stay on top of the tint.
    fillBand(p, plot, m_channel.upper, m_channel.lower, entry, n - 1, n, band);
    drawLine(p, plot, m_channel.upper, entry, n - 1, n, kTextPrimary, 1.5, Qt::SolidLine, false);
    drawLine(p, plot, m_channel.lower, entry, n - 1, n, kTextPrimary, 1.5, Qt::SolidLine, false);
    drawLine(p, plot, m_channel.middle, entry, n - 1, n, kAccentMag, 1, Qt::DashLine, false);
    // The exit lines start at their own period, so with 20 / 10 they begin ten slots before the
    // entry lines. The two periods are set separately, so the check on entry above does not cover
    // exit.
    if (exit + 1 < n) {
        drawLine(p, plot, m_channel.exitUpper, exit, n - 1, n, kTextDimmed, 1, Qt::DotLine, false);
        drawLine(p, plot, m_channel.exitLower, exit, n - 1, n, kTextDimmed, 1, Qt::DotLine, false);
    }
    drawLine(p, plot, closes(), 0, n - 1, n, kTextMuted, 1);
    graph::drawSpine(p, plot);
    // Uses the values drawGrid() returned, which keeps the labels on the grid lines.
    graph::drawValueLabels(p, plot, grid, priceDecimals(closes().back()));
    drawLegend(p, plot, QStringLiteral("entry channel white · mid magenta · exit dotted"), {5, 13},
               {{&m_channel.upper, plot, n}, {&m_channel.lower, plot, n}, {&closes(), plot, n}});
    // The division drops a remainder, which the last cell absorbs by ending at width - 9. QRect
    // built from two points includes both corners, so each cell ends one pixel before the next: at
    // width 641, v is 156, the cells start at 8, 164, 320 and 476, and the last one ends at 632.
    const int v = (rect.width() - 16) / 4;
    const int top = rect.height() - 25, bottom = rect.height() - 9;
    const auto cell = [&](int i) {
        const int left = 8 + i * v;
        const int right = i == 3 ? rect.width() - 9 : (i + 1) * v + 7;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    };
    dense::kvRow(p, cell(0), QStringLiteral("UP"), m_upperText, kTextPrimary);
    dense::kvRow(p, cell(1), QStringLiteral("LO"), m_lowerText, kTextPrimary);
    dense::kvRow(p, cell(2), QStringLiteral("ENTRY/EXIT"), m_periodsText, kTextMuted);
    dense::kvRow(p, cell(3), QStringLiteral("BARS"), m_barsText, kTextMuted);
}

} // namespace quorvane
