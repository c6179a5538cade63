// The Williams %R window; see WilliamsRWindow.h.
#include "panels/indicators/WilliamsRWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "panels/indicators/IndicatorPlots.h"
#include "panels/indicators/indicators.h"

#include <QPainter>

namespace quorvane {

// Keeps one %R series, filled by computeFrom, and shows its last value as a status line and the
// whole as a plot under the close. dataStatus needs a series that is not empty, which is what
// hasStatus reports. paintBody uses one index for m_r and closes(), so both must come from the
// same bars.
WilliamsRWindow::WilliamsRWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("WILLIAMS %R"),
                      {{QStringLiteral("PERIOD"), ParamKind::Int, 3, 100, 1, 14}}, QSize(640, 440)) {
    start();
}

WilliamsRWindow::~WilliamsRWindow() = default;

void WilliamsRWindow::computeFrom(const std::vector<QuorvaneBar>& bars) { m_r = indicators::williamsR(bars, period()); }

dense::StatusText WilliamsRWindow::dataStatus() const {
    const double x = m_r.back();
    // The strict limits match williamsZone, so colour and word agree: exactly -20 or -80 is still
    // the middle zone.
    const QColor colour = x > -20 ? kShort : x < -80 ? kLong : kAccentMag;
    // "%R" stays as text because a place marker needs a digit after the percent sign.
    return {QStringLiteral("%1 · %R(%2) · %3 · %4")
                .arg(symbol(), QString::number(period()), tr_(indicators::williamsZone(x)), numtext::number(x, 'f', 1)),
            colour};
}

void WilliamsRWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size()), per = period();
    IndicatorPlots plots;
    if (!plots.split(rect, h, 100, 5, 40, -100, 0) || per >= n)
        return;
    plots.closePanel(p, closes(), trSense(QStringLiteral("CLOSE"), QStringLiteral("CLOSE PRICE")),
                     priceDecimals(closes().back()));
    QColor over = kShort, under = kLong;
    over.setAlpha(30);
    under.setAlpha(30);
    // The translucent zones go down first so that the level lines and the curve stay on top.
    plots.fillValueBand(p, -20, 0, over);
    plots.fillValueBand(p, -100, -80, under);
    for (double level : {-20.0, -50.0, -80.0})
        drawHorizontal(p, plots.lower, level, kTextDimmed, Qt::DashLine, false);
    // Starts at per because earlier entries hold the filler 0, which would plot as the highest
    // possible reading.
    drawLine(p, plots.lower, m_r, per, n - 1, n, kTextPrimary, 1.5);
    drawLegend(p, plots.lower, QStringLiteral("%R white · OB/OS zones -20/-80 red/blue"), {5, 13},
               {{&m_r, plots.lower, n}});
    graph::drawSpine(p, plots.lower);
    graph::drawValueLabels(p, plots.lower, {0, -20, -50, -80, -100}, 0);
}

} // namespace quorvane
