// The squeeze window; see SqueezeWindow.h.
#include "panels/indicators/SqueezeWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Holds one squeeze result and turns it into a status line and a chart of two panels. computeFrom
// replaces m_result as a whole; dataStatus and paintBody only read it beside closes(), so both
// must describe the same bars: one index picks the same bar in the closes, bands, flags and
// momentum. The first period() entries of the bands and the momentum are unfilled zeros, so their
// drawing and scaling start at that index.
SqueezeWindow::SqueezeWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("SQUEEZE"),
                      {{QStringLiteral("PERIOD"), ParamKind::Int, 5, 60, 1, 20}}, QSize(640, 480)) {
    // Called from this body because virtual calls made during IndicatorWindow's own constructor
    // would not reach the overrides of this class.
    start();
}

SqueezeWindow::~SqueezeWindow() = default;

void SqueezeWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_result = indicators::squeeze(bars, period());
}

QString SqueezeWindow::momentumWord(double m, double before) {
    // Rising and waning speak of distance from zero, not of direction: 3 after 2 is "rising +", 2
    // after 3 is "waning +", and -3 after -2 is "rising −". A repeated value counts as waning.
    if (m > 0 && m > before)
        return QStringLiteral("rising +");
    if (m > 0)
        return QStringLiteral("waning +");
    if (m < 0 && m < before)
        return QStringLiteral("rising −");
    return QStringLiteral("waning −");
}

dense::StatusText SqueezeWindow::dataStatus() const {
    const std::vector<double>& mom = m_result.momentum;
    const double m = mom.back();
    // A lone value has no predecessor and is compared with zero.
    const double before = mom.size() > 1 ? mom[mom.size() - 2] : 0.0;
    QString state;
    QColor colour;
    if (m_result.on.back()) {
        state = tr_("SQUEEZE ON") + QStringLiteral(" · ") +
                trCountArg("%1 bar", "%1 bars", indicators::squeezeRun(m_result));
        colour = kAccentMag;
    } else {
        state = tr_("SQUEEZE OFF");
        colour = m >= 0 ? kLong : kShort;
    }
    // All six arguments are strings, so one arg() call fills the markers in a single pass and a
    // percent sign inside an argument is not expanded again.
    return {tr_("%1 · %2 · mom %3 %4 · BB 2σ/%5 ⊂ KC 1.5×ATR(%6)")
                .arg(symbol(), state, numtext::number(m, 'f', std::max(3, priceDecimals(closes().back()))),
                     tr_(momentumWord(m, before)), QString::number(period()), QString::number(period())),
            colour};
}

void SqueezeWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int n = int(closes().size()), per = period();
    const int room = rect.height() - (h + kStripHeight);
    if (room < 92 || rect.width() < 76 || per >= n)
        return;
    // The price panel gets about two thirds of the room: 300 pixels give (600 - 24) / 3 = 192. The
    // momentum panel takes the rest, down to 8 pixels above the bottom edge.
    const int d = (2 * room - 24) / 3;
    double lo = 0, hi = 1;
    rangeOf({&m_result.bbLower, &m_result.kcLower, &closes(), &m_result.bbUpper, &m_result.kcUpper}, per, n - 1, &lo,
            &hi, 0.0);
    // Both ends start at zero so that the histogram's base line lies in range even when all values
    // share a sign.
    double mlo = 0, mhi = 0;
    for (int i = per; i < n; ++i) {
        mlo = std::min(mlo, m_result.momentum[std::size_t(i)]);
        mhi = std::max(mhi, m_result.momentum[std::size_t(i)]);
    }
    // The momentum is in price units: its span is flat by the size of the prices it moves.
    if (const double size = std::min(1.0, std::fabs(closes().back())); !(mhi - mlo >= 1e-6 * size))
        mlo -= 1, mhi += 1;
    const graph::Plot price = graph::layout(QRectF(8, h + kStripHeight, rect.width() - 16, d), lo, hi, 4, 6);
    const graph::Plot mom =
        graph::layout(QRectF(8, h + d + 35, rect.width() - 16, rect.height() - h - d - 43), mlo, mhi, 4, 6);
    if (price.w < 50 || price.h < 50)
        return;
    p.fillRect(QRectF(price.x, price.y, price.w, price.h), QColor(5, 5, 8));
    p.fillRect(QRectF(mom.x, mom.y, mom.w, mom.h), QColor(5, 5, 8));
    const QList<double> grid = graph::drawGrid(p, price, 0);
    QColor shade = kAccentMag;
    shade.setAlpha(30);
    for (int i = per; i < n; ++i)
        if (m_result.on[std::size_t(i)]) {
            // Each shaded bar reaches to the next slot. The last bar has no next slot, so x1
            // equals x0 and the minimum width of 1 keeps it visible.
            const double x0 = slotX(price, i, n), x1 = slotX(price, std::min(i + 1, n - 1), n);
            p.fillRect(QRectF(x0, price.y, std::max(x1 - x0, 1.0), price.h), shade);
        }
    drawLine(p, price, m_result.bbUpper, per, n - 1, n, kTextMuted, 1, Qt::SolidLine, false);
    drawLine(p, price, m_result.bbLower, per, n - 1, n, kTextMuted, 1, Qt::SolidLine, false);
    drawLine(p, price, m_result.kcUpper, per, n - 1, n, kTextDimmed, 1, Qt::DashLine, false);
    drawLine(p, price, m_result.kcLower, per, n - 1, n, kTextDimmed, 1, Qt::DashLine, false);
    drawLine(p, price, closes(), 0, n - 1, n, kTextPrimary, 1.5);
    drawLegend(p, price, QStringLiteral("CLOSE white · BB band · KC dashed · shade = squeeze"), {5, 13},
               {{&m_result.bbUpper, price, n},
                {&m_result.bbLower, price, n},
                {&m_result.kcUpper, price, n},
                {&m_result.kcLower, price, n},
                {&closes(), price, n}});
    // Whole pixels per bar: 600 over 200 bars gives 3, drawn as 2 with a gap of 1; below 3 the
    // bars are 1 pixel wide without a reserved gap.
    const int w = int(mom.w) / n;
    const double zero = valueY(mom, 0);
    for (int k = per; k < n; ++k) {
        const double v = m_result.momentum[std::size_t(k)];
        QColor c = v >= 0 ? kLong : kShort;
        c.setAlpha(200);
        const double x = std::trunc(slotX(mom, k, n));
        const double y = valueY(mom, v);
        p.fillRect(QRectF(x, std::min(y, zero), w >= 3 ? w - 1 : 1, std::fabs(zero - y)), c);
    }
    drawHorizontal(p, mom, 0, kTextDimmed, Qt::DashLine, true);
    drawLegend(p, mom, QStringLiteral("momentum · blue up / red down"), {5, 13}, {{&m_result.momentum, mom, n, true}});
    graph::drawSpine(p, price);
    graph::drawValueLabels(p, price, grid, priceDecimals(closes().back()));
    graph::drawSpine(p, mom);
}

} // namespace quorvane
