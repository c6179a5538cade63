// The anchored VWAP window; see AnchoredVwapWindow.h.
#include "panels/indicators/AnchoredVwapWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"

#include <QPainter>

#include <cmath>

namespace quorvane {

// Plots closing prices against a volume-weighted average that starts at an anchor bar, with shaded
// bands one and two sigma around it. computeFrom stores the indicator result and its z-score, and
// dataStatus and paintBody read both that state and closes(), so it has to run first and the
// stored arrays must match the current bars. The status line turns the z-score into a word and
// colour, while painting scales, shades and draws the same series.
AnchoredVwapWindow::AnchoredVwapWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("ANCHORED VWAP"),
                      {{QStringLiteral("ANCHOR"), ParamKind::Int, 5, 240, 5, 100, 60}}, QSize(640, 440)) {
    // Runs in this body, once the base is built, because virtual calls made from a base
    // constructor would not reach this class's overrides.
    start();
}

AnchoredVwapWindow::~AnchoredVwapWindow() = default;

void AnchoredVwapWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_result = indicators::anchoredVwap(bars, anchor());
    // Must follow the line above, since the z-score is measured against the fresh result.
    m_z = indicators::avwapZ(bars, m_result);
}

dense::StatusText AnchoredVwapWindow::dataStatus() const {
    // Needs at least one bar: the size is unsigned, so zero minus one would wrap to a huge index.
    const std::size_t last = closes().size() - 1;
    // Sigma is recovered from the band: a VWAP of 100 with an upper band of 102 gives 2, and a
    // close of 103 gives a distance of 3.
    const double v = m_result.vwap[last], sigma = m_result.upper1[last] - v, d = closes()[last] - v;
    // Both limits are strict, so a z-score of exactly 1.5 still reads as at the VWAP.
    const QString word = m_z > 1.5    ? tr_("ABOVE")
                         : m_z < -1.5 ? tr_("BELOW")
                                      : tr_("AT VWAP");
    const QColor colour = m_z > 1.5 ? kLong : m_z < -1.5 ? kShort : kAccentMag;
    // The VWAP as the symbol writes a price, the distances as it writes a difference at that level.
    const auto f = [this, v](double x) { return differenceText(x, v); };
    // The bars since the anchor are a count of their own, so that their noun takes its plural form.
    // A close under the VWAP reads "dist -$0.42", and a VWAP below zero (crude in a glut)
    // "AVWAP -$56.16": the sign in front of the currency.
    const QString named = tr_("%1 · %2 · AVWAP $%3 · dist $%4 (%5σ) · ±1σ $%6").arg(symbol(), word);
    const QString filled = numtext::dollarsArg(numtext::dollarsArg(named, priceText(v)), f(d));
    // The anchor bar itself counts: 100 closes with the anchor at index 40 give 60 bars.
    return {filled.arg(numtext::number(m_z, 'f', 2), f(sigma)) + QStringLiteral(" · ") +
                trCountArg("%1 bar", "%1 bars", int(closes().size()) - m_result.anchorBar),
            colour};
}

void AnchoredVwapWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size()), a = m_result.anchorBar;
    const int plotHeight = rect.height() - h - 44;
    if (rect.width() < 76 || plotHeight < 60) {
        dense::honestEmpty(p, QRect(QPoint(0, h + kStripHeight), rect.bottomRight()), emptyNote(), true);
        return;
    }
    double lo = 0, hi = 1, blo = 0, bhi = 1;
    rangeOf({&closes()}, 0, n - 1, &lo, &hi, 0.0);
    rangeOf({&m_result.lower2, &m_result.upper2}, a, n - 1, &blo, &bhi, 0.0);
    lo = std::min(lo, blo);
    hi = std::max(hi, bhi);
    // A flat range at 50 becomes 50 to 51, then padding makes it 49.96 to 51.04, so the scale
    // never has zero height.
    if (flatSpan(lo, hi))
        hi = lo + 1;
    const double pad = (hi - lo) * 0.04;
    const graph::Plot plot = graph::layout(QRectF(8, h + 36, rect.width() - 16, plotHeight), lo - pad, hi + pad, 4, 10);
    if (plot.w < 50 || plot.h < 50)
        return;
    p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
    const QList<double> grid = graph::drawGrid(p, plot, 0);
    QColor outer = kAccentMag, inner = kAccentMag;
    outer.setAlpha(26);
    inner.setAlpha(48);
    // The wide band goes first and the narrow one over it, so the tints add up within one sigma,
    // and the lines drawn later stay on top.
    fillBand(p, plot, m_result.upper2, m_result.lower2, a, n - 1, n, outer);
    fillBand(p, plot, m_result.upper1, m_result.lower1, a, n - 1, n, inner);
    const double ax = std::trunc(slotX(plot, a, n));
    p.save();
    p.setPen(QPen(kTextDimmed, 1, Qt::DashLine));
    p.drawLine(QPointF(slotX(plot, a, n), plot.y), QPointF(slotX(plot, a, n), plot.y + plot.h));
    p.setFont(monoFont(8, false));
    p.drawText(QPointF(ax + 4, std::trunc(plot.y) + 14), tr_("ANCHOR"));
    p.restore();
    drawLine(p, plot, closes(), 0, n - 1, n, kTextMuted, 1);
    drawLine(p, plot, m_result.vwap, a, n - 1, n, kTextPrimary, 1.5);
    drawLegend(p, plot, QStringLiteral("CLOSE muted · AVWAP white · ±1σ/±2σ magenta band"),
               {4, std::trunc(plot.y + plot.h) - std::trunc(plot.y) - 4},
               {{&closes(), plot, n}, {&m_result.upper2, plot, n}, {&m_result.lower2, plot, n}});
    graph::drawSpine(p, plot);
    graph::drawValueLabels(p, plot, grid, priceDecimals(closes().back()));
}

} // namespace quorvane
