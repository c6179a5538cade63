// The on-balance volume window; see ObvWindow.h.
#include "panels/indicators/ObvWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"

#include <QPainter>

#include <algorithm>

namespace quorvane {

// Plots on-balance volume over the closes and words the divergence between the two. computeFrom
// derives the series and the signal from the bars; dataStatus turns both into the status text and
// colour, and paintBody draws the two lines in one plot with a value range each. They read what
// the last computeFrom left, and clearResults empties it, which makes hasStatus false.
ObvWindow::ObvWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("ON-BALANCE VOLUME"), {}, QSize(640, 460)) {
    start();
}

ObvWindow::~ObvWindow() = default;

void ObvWindow::clearResults() {
    m_obv.clear();
    m_signal = indicators::Divergence::None;
}

void ObvWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_obv = indicators::onBalanceVolume(bars);
    // Compares the closes with the m_obv just filled, so the series has to come first.
    m_signal = indicators::divergence(closes(), m_obv);
}

QString ObvWindow::signalText(indicators::Divergence d) {
    switch (d) {
    case indicators::Divergence::Bearish:
        return QString::fromUtf8(QT_TR_NOOP("BEARISH — price HH, OBV LH (distribution)"));
    case indicators::Divergence::Bullish:
        return QString::fromUtf8(QT_TR_NOOP("BULLISH — price LL, OBV HL (accumulation)"));
    case indicators::Divergence::InLine:
        return QString::fromUtf8(QT_TR_NOOP("In-line"));
    case indicators::Divergence::None:
        break;
    }
    return QString();
}

dense::StatusText ObvWindow::dataStatus() const {
    // Needs 21 values or more: n - 21 is unsigned and would wrap below that. With n = 50 the
    // change runs from index 29 to index 49, 20 bars.
    const std::size_t n = m_obv.size();
    const double v = m_obv.back(), delta20 = v - m_obv[n - 21];
    const QString said = signalText(m_signal);
    const QString signal = said.isEmpty() ? said : tr_(said);
    // The sign of the change decides the colour only while there is no signal; a signal overrides
    // it below.
    QColor colour = delta20 >= 0 ? kLong : kShort;
    if (m_signal == indicators::Divergence::Bearish)
        colour = kShort;
    else if (m_signal == indicators::Divergence::Bullish)
        colour = kLong;
    else if (m_signal == indicators::Divergence::InLine)
        colour = kAccentMag;
    return {QStringLiteral("%1 · OBV %2 · Δ20 %3 · %4")
                .arg(symbol(), numtext::number(v, 'f', 0), numtext::number(delta20, 'f', 0),
                     signal.isEmpty() ? QStringLiteral("—") : signal),
            colour};
}

void ObvWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size());
    const int plotHeight = rect.height() - h - 36;
    if (rect.width() < 76 || plotHeight < 60)
        return;
    double lo = 0, hi = 1;
    rangeOf({&closes()}, 0, n - 1, &lo, &hi, 0.0);
    const graph::Plot plot = graph::layout(QRectF(8, h + kStripHeight, rect.width() - 16, plotHeight), lo, hi, 4, 10);
    if (plot.w < 50 || plot.h < 50)
        return;
    p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), kBgChart);
    const QList<double> grid = graph::drawGrid(p, plot, 0);
    drawLine(p, plot, closes(), 0, n - 1, n, kTextMuted, 1);
    // Same rectangle, own value range: OBV is in volume units, so on the closes' scale one of the
    // lines would be flattened. A flat series is widened by 1 each way to keep the span off zero.
    graph::Plot own = plot;
    own.lo = *std::min_element(m_obv.begin(), m_obv.end());
    own.hi = *std::max_element(m_obv.begin(), m_obv.end());
    if (own.hi - own.lo < 1e-6)
        own.lo -= 1, own.hi += 1;
    drawLine(p, own, m_obv, 0, n - 1, n, kTextPrimary, 1.5);
    drawLegend(p, plot, QStringLiteral("CLOSE muted (left) · OBV white (right)"), {5, 13},
               {{&closes(), plot, n}, {&m_obv, own, n}});
    graph::drawSpine(p, plot);
    graph::drawValueLabels(p, plot, grid, 2);
}

} // namespace quorvane
