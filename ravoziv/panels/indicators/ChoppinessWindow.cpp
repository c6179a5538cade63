// The choppiness window; see ChoppinessWindow.h.
#include "panels/indicators/ChoppinessWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "panels/indicators/IndicatorPlots.h"
#include "panels/indicators/indicators.h"

#include <QPainter>

namespace quorvane {

// Keeps one choppiness series, filled from the bars by computeFrom() and read by both the status
// line and the plot, so a recompute has to come before either. The period parameter sets the
// calculation, the bar minimum and the first slot drawn. Painting puts the closes in the upper
// panel and the index in the lower one.
ChoppinessWindow::ChoppinessWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("CHOPPINESS"),
                      {{QStringLiteral("PERIOD"), ParamKind::Int, 5, 100, 1, 14}}, QSize(640, 460)) {
    // Runs once the object is of this class; a virtual call made during the base constructor would
    // not reach these overrides.
    start();
}

ChoppinessWindow::~ChoppinessWindow() = default;

void ChoppinessWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_index = indicators::choppiness(bars, period());
}

dense::StatusText ChoppinessWindow::dataStatus() const {
    // back() needs a non-empty series, which hasStatus() implies by asking for more than period()
    // entries.
    const double v = m_index.back();
    const QString word = tr_(indicators::choppinessRegime(v));
    // Both limits are strict: 30 gives kLong, 70 gives kShort, and exactly 38.2 or 61.8 gives
    // kAccentMag.
    const QColor colour = v < 38.2 ? kLong : v > 61.8 ? kShort : kAccentMag;
    return {QStringLiteral("%1 · %2 · CI(%3) = %4")
                .arg(symbol(), word, QString::number(period()), numtext::number(v, 'f', 1)),
            colour};
}

void ChoppinessWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size()), per = period();
    IndicatorPlots plots;
    // The index line starts at slot per, so with per >= n it would have no slot to draw.
    if (!plots.split(rect, h, 92, 5, 24, 0, 100) || per >= n)
        return;
    plots.closePanel(p, closes(), trSense(QStringLiteral("CLOSE"), QStringLiteral("CLOSE PRICE")),
                     priceDecimals(closes().back()));
    QColor chop = kShort, trend = kLong;
    chop.setAlpha(30);
    trend.setAlpha(30);
    plots.fillValueBand(p, 61.8, 100, chop);
    plots.fillValueBand(p, 0, 38.2, trend);
    drawHorizontal(p, plots.lower, 61.8, kTextDimmed, Qt::DashLine, false);
    drawHorizontal(p, plots.lower, 38.2, kTextDimmed, Qt::DashLine, false);
    drawLine(p, plots.lower, m_index, per, n - 1, n, kTextPrimary, 1.5);
    drawLegend(p, plots.lower, QStringLiteral("CI · trend band < 38.2 blue · chop band > 61.8 red"), {5, 13},
               {{&m_index, plots.lower, n}});
    graph::drawSpine(p, plots.lower);
    graph::drawValueLabels(p, plots.lower, {100, 61.8, 38.2, 0}, 1);
}

} // namespace quorvane
