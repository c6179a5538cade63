// The cumulative volume delta window; see CvdWindow.h.
#include "panels/indicators/CvdWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "panels/indicators/IndicatorPlots.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Computes cumulative and per-bar volume delta, then a divergence verdict that sets the closes
// against the cumulative series. The result and verdict are stored together and cleared together,
// and the status line and the painting only read them. The body shows only when the bars carry a
// split; otherwise a note takes its place. In the upper panel the cumulative line shares the space
// with the closes on a scale of its own, and the lower panel holds signed bars around a zero line.
CvdWindow::CvdWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("CVD"), {}, QSize(640, 460)) {
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, kBgCard);
    setPalette(pal);
    start();
}

CvdWindow::~CvdWindow() = default;

void CvdWindow::clearResults() {
    m_result = {};
    m_verdict = indicators::Divergence::None;
}

void CvdWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_result = indicators::cumulativeVolumeDelta(bars);
    // Reads m_result.cumulative, so it has to follow the assignment above.
    m_verdict = indicators::divergence(closes(), m_result.cumulative);
}

QString CvdWindow::emptyNote() const {
    if (withoutSplit())
        return tr_("No buy and sell split in the bars of %1: no volume delta to show").arg(symbol());
    return IndicatorWindow::emptyNote();
}

dense::StatusText CvdWindow::dataStatus() const {
    using D = indicators::Divergence;
    const double c = m_result.cumulative.back(), d = m_result.delta.back();
    QString tag;
    QColor colour;
    // A divergence outranks the sign of the sum: with c = 500 and a bearish verdict the tag is
    // BEARISH DIV in kShort, not BUY FLOW.
    if (m_verdict == D::Bearish)
        tag = tr_("BEARISH DIV"), colour = kShort;
    else if (m_verdict == D::Bullish)
        tag = tr_("BULLISH DIV"), colour = kLong;
    else if (c > 0)
        tag = tr_("BUY FLOW"), colour = kLong;
    else if (c < 0)
        tag = tr_("SELL FLOW"), colour = kShort;
    else
        tag = tr_("FLAT"), colour = kAccentMag;
    return {
        tr_("%1 · %2 · cum Δ %3 · last %4").arg(symbol(), tag, numtext::number(c, 'f', 0), numtext::number(d, 'f', 0)) +
            QStringLiteral(" · ") + trCountArg("%1 bar", "%1 bars", qint64(closes().size())),
        colour};
}

void CvdWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size());
    // Starting at 1 keeps d / peak below from dividing by zero when each delta is 0.
    double peak = 1;
    for (double d : m_result.delta)
        peak = std::max(peak, std::fabs(d));
    IndicatorPlots plots;
    if (!plots.split(rect, h, 92, 3, 24, -peak, peak))
        return;
    plots.closePanel(p, closes(), QString(), priceDecimals(closes().back()));
    // A copy of the upper panel's geometry with its own range, so volume and price can overlap
    // without sharing units.
    graph::Plot cum = plots.upper;
    cum.lo = *std::min_element(m_result.cumulative.begin(), m_result.cumulative.end());
    cum.hi = *std::max_element(m_result.cumulative.begin(), m_result.cumulative.end());
    // A flat series would have no span to scale by; a constant 0 becomes the range -1 to 1.
    if (cum.hi - cum.lo < 1e-6)
        cum.lo -= 1, cum.hi += 1;
    drawLine(p, cum, m_result.cumulative, 0, n - 1, n, kTextPrimary, 1.5);
    drawLegend(p, plots.upper, QStringLiteral("cum Δ white · close grey"), {5, 13},
               {{&closes(), plots.upper, n}, {&m_result.cumulative, cum, n}});
    const graph::Plot& low = plots.lower;
    drawHorizontal(p, low, 0, kTextDimmed, Qt::DashLine, true);
    // Integer division less one pixel of gap, never under 1: 600 px over 200 bars gives 2, while
    // 300 px gives 0 and is raised to 1.
    const int barWidth = std::max(int(low.w) / n - 1, 1);
    const double zero = std::trunc(valueY(low, 0));
    const double half = low.h / 2.0;
    for (int i = 0; i < n; ++i) {
        const double d = m_result.delta[std::size_t(i)];
        // The sign is kept and the fraction dropped: with peak 400 and half 40, a delta of 100
        // gives 10 px, -100 gives -10, and 5 gives 0 and is skipped.
        const int hgt = int(std::trunc(d / peak * half));
        if (hgt == 0)
            continue;
        QColor c = d >= 0 ? kLong : kShort;
        c.setAlpha(200);
        const double x = std::trunc(slotX(low, i, n));
        // Upward bars end at the zero row and downward bars start one pixel below it, so the row
        // between them stays free for the dashed line.
        if (hgt > 0)
            p.fillRect(QRectF(x, zero - hgt, barWidth, hgt), c);
        else
            p.fillRect(QRectF(x, zero + 1, barWidth, -hgt), c);
    }
    graph::Plot bars = low;
    bars.lo = -peak, bars.hi = peak;
    drawLegend(p, low, QStringLiteral("per-bar delta · buy blue / sell red"), {5, 13},
               {{&m_result.delta, bars, n, true}});
    graph::drawSpine(p, low);
}

} // namespace quorvane
