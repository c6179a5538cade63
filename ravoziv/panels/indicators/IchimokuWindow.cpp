// The Ichimoku window; see IchimokuWindow.h.
#include "panels/indicators/IchimokuWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "render/TextPlace.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvane {

// Computes the five Ichimoku lines and the state of the last close, and draws them on a time axis
// that runs past the last bar. The state is derived from the stored lines, so the two are always
// computed in that order. The leading spans reach into the extra slots, so each series is drawn
// against the longer slot count to stay aligned with the closes. Painting finds the price range
// first, then layers the cloud, the lines, the marker at the last bar and the legend.
IchimokuWindow::IchimokuWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("ICHIMOKU CLOUD"), {}, QSize(640, 460)) {
    start();
}

IchimokuWindow::~IchimokuWindow() = default;

void IchimokuWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_result = indicators::ichimoku(bars);
    m_state = indicators::ichimokuState(bars, m_result);
}

dense::StatusText IchimokuWindow::dataStatus() const {
    using S = indicators::IchimokuState;
    // The spans run on past the last bar, so back() would read the projected cloud; this index
    // picks the values that stand at the last close.
    const std::size_t last = closes().size() - 1;
    const QColor colour = (m_state == S::StrongBull || m_state == S::AboveCloud)   ? kLong
                          : (m_state == S::StrongBear || m_state == S::BelowCloud) ? kShort
                                                                                   : kAccentMag;
    // Equal spans take the bear wording, because only a > b counts as bull.
    const double a = m_result.spanA[last], b = m_result.spanB[last];
    // The cloud's side is part of the sentence: a language puts "bull" and "bear" where its grammar wants.
    return {tr_(a > b ? "%1 · %2 · cloud bull · T %3 K %4 A %5 B %6" : "%1 · %2 · cloud bear · T %3 K %4 A %5 B %6")
                .arg(symbol(), tr_(indicators::ichimokuWord(m_state)), priceText(m_result.tenkan[last]),
                     priceText(m_result.kijun[last]), priceText(a), priceText(b)),
            colour};
}

void IchimokuWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size());
    // With the shift of 26, 200 bars take 226 slots and the last bar sits in slot 199.
    const int slotCount = n + indicators::kIchimokuShift;
    const int plotHeight = rect.height() - h - 36;
    if (rect.width() < 76 || plotHeight < 60) {
        dense::honestEmpty(p, QRect(QPoint(0, h + kStripHeight), rect.bottomRight()), emptyNote(), true);
        return;
    }
    double lo = 0, hi = 1;
    {
        // The start values are reversed extremes, so the first close replaces both. The closes and
        // the spans set the range; Tenkan, Kijun and Chikou do not widen it.
        double a = 1e300, b = -1e300;
        for (double c : closes())
            a = std::min(a, c), b = std::max(b, c);
        // Reads the spans from the shift onward and skips non-finite values, which would spoil the
        // scale.
        for (int k = indicators::kIchimokuShift; k < slotCount; ++k)
            for (double v : {m_result.spanA[std::size_t(k)], m_result.spanB[std::size_t(k)]})
                if (std::isfinite(v))
                    a = std::min(a, v), b = std::max(b, v);
        // Equal bounds are opened by one unit so that the padding and the plot have a span to work
        // with.
        if (flatSpan(a, b))
            b = a + 1;
        lo = a - (b - a) * 0.04;
        hi = b + (b - a) * 0.04;
    }
    const graph::Plot plot = graph::layout(QRectF(8, h + kStripHeight, rect.width() - 16, plotHeight), lo, hi, 4, 10);
    if (plot.w < 50 || plot.h < 50)
        return;
    p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), QColor(5, 5, 8));
    const QList<double> grid = graph::drawGrid(p, plot, 0);
    const std::vector<double>& sa = m_result.spanA;
    const std::vector<double>& sb = m_result.spanB;
    // Each step fills the piece between slot k and k + 1, so the loop stops one slot early. A
    // piece with a non-finite value at any of its four corners is left out.
    for (int k = indicators::kIchimokuShift; k + 1 < slotCount; ++k) {
        const std::size_t i = std::size_t(k), j = i + 1;
        if (!std::isfinite(sa[i]) || !std::isfinite(sb[i]) || !std::isfinite(sa[j]) || !std::isfinite(sb[j]))
            continue;
        QPainterPath quad;
        quad.moveTo(slotX(plot, k, slotCount), valueY(plot, sa[i]));
        quad.lineTo(slotX(plot, k + 1, slotCount), valueY(plot, sa[j]));
        quad.lineTo(slotX(plot, k + 1, slotCount), valueY(plot, sb[j]));
        quad.lineTo(slotX(plot, k, slotCount), valueY(plot, sb[i]));
        quad.closeSubpath();
        // The left edge decides the colour of the whole piece, even where the spans cross before
        // the next slot.
        QColor c = sa[i] > sb[i] ? kLong : kShort;
        c.setAlpha(50);
        p.fillPath(quad, c);
    }
    drawLine(p, plot, sa, 0, slotCount - 1, slotCount, kLong, 1);
    drawLine(p, plot, sb, 0, slotCount - 1, slotCount, kShort, 1);
    drawLine(p, plot, m_result.tenkan, 0, slotCount - 1, slotCount, kAccentMag, 1.5);
    drawLine(p, plot, m_result.kijun, 0, slotCount - 1, slotCount, kTextDimmed, 1.5);
    drawLine(p, plot, m_result.chikou, 0, slotCount - 1, slotCount, kTextMuted, 1);
    // closes() has n values only, so the line ends at n - 1, but it is still placed by slotCount
    // to line up with the other series.
    drawLine(p, plot, closes(), 0, n - 1, slotCount, kTextPrimary, 1.5);
    const double nowX = slotX(plot, n - 1, slotCount);
    const QString legend = QStringLiteral("close white · A/B blue/red · Tenkan magenta · Kijun/Chikou dim");
    const QPointF legendAt(4, 14);
    // Keeps the dashed pen and the small font from reaching the legend and the labels drawn after
    // restore().
    p.save();
    p.setPen(QPen(kTextDimmed, 1, Qt::DashLine));
    p.drawLine(QPointF(nowX, plot.y), QPointF(nowX, plot.y + plot.h));
    p.setFont(monoFont(8, false));
    // "now" stands beside its line on the legend's line, or a line lower where the legend reaches
    // it: an Arabic desk writes the legend from the plot's right edge, where the line stands.
    const QString now = tr_("now");
    const QFontMetrics fm = p.fontMetrics();
    const QPointF nowAt(std::trunc(nowX + 4), std::trunc(plot.y + legendAt.y()));
    // Text is placed by its baseline, so the box starts one ascent above nowAt to cover the
    // glyphs.
    const QRectF nowBox(nowAt.x(), nowAt.y() - fm.ascent(), fm.horizontalAdvance(now), fm.height());
    const std::vector<Drawn> drawn = {{&sa, plot, slotCount},
                                      {&sb, plot, slotCount},
                                      {&m_result.tenkan, plot, slotCount},
                                      {&m_result.kijun, plot, slotCount},
                                      {&m_result.chikou, plot, slotCount},
                                      {&closes(), plot, slotCount}};
    // Tests against the legend before it is drawn. The text, position and series list must be the
    // ones passed to drawLegend() below, or the box would describe another legend.
    const bool meetsLegend = nowBox.intersects(legendBox(p, plot, legend, legendAt, drawn));
    {
        // The word names the last bar's line, where the time axis puts it on every desk.
        const TextPlaceScope onLastBar(p, TextPlaceKind::Axis);
        p.drawText(meetsLegend ? nowAt + QPointF(0, fm.lineSpacing()) : nowAt, now);
    }
    p.restore();
    drawLegend(p, plot, legend, legendAt, drawn);
    graph::drawSpine(p, plot);
    // Reuses the grid values so that the labels match the lines drawn earlier.
    graph::drawValueLabels(p, plot, grid, priceDecimals(closes().back()));
}

} // namespace quorvane
