// The Fibonacci window; see FibonacciWindow.h.
#include "panels/indicators/FibonacciWindow.h"

#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Finds the swing of the last lookback() bars and draws its retracement levels over the closes of
// the same bars. computeFrom() stores the swing, its direction and the level prices in one result,
// which the status line and the painting read. Painting does its own mapping from slots and prices
// to pixels instead of using a shared plot layout. The levels go down first, then the closes, the
// two swing dots and the caption.
FibonacciWindow::FibonacciWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : IndicatorWindow(engine, bus, parent, QStringLiteral("FIBONACCI"),
                      {{QStringLiteral("LOOKBACK"), ParamKind::Int, 20, 240, 10, 100}}, QSize(640, 460)) {
    start();
}

FibonacciWindow::~FibonacciWindow() = default;

void FibonacciWindow::computeFrom(const std::vector<QuorvaneBar>& bars) {
    m_result = indicators::fibonacci(bars, lookback());
}

dense::StatusText FibonacciWindow::dataStatus() const {
    const bool up = m_result.uptrend;
    // Names the swing in the order it happened: low to high in an uptrend, high to low in a
    // downtrend. The range is high minus low either way.
    const double from = up ? m_result.swingLow : m_result.swingHigh;
    const double to = up ? m_result.swingHigh : m_result.swingLow;
    return {tr_("%1 · %2 · swing %3 → %4 · range %5")
                .arg(symbol(), up ? tr_("UPTREND") : tr_("DOWNTREND"), priceText(from), priceText(to),
                     differenceText(m_result.swingHigh - m_result.swingLow, m_result.swingHigh)),
            up ? kLong : kShort};
}

void FibonacciWindow::paintBody(QPainter& p, const QRect& rect, int h) {
    const int left = 8, top = h + kStripHeight, right = rect.width() - 9, bottom = rect.height() - 9;
    if (rect.width() < 76 || bottom - top + 1 < 60) {
        dense::honestEmpty(p, QRect(QPoint(0, h + kStripHeight), rect.bottomRight()), emptyNote(), true);
        return;
    }
    // start is the first bar of the window. minimumBars() asks for lookback() + 5, which keeps it
    // at 5 or more; a negative start would index before the closes.
    const int n = int(closes().size()), look = lookback(), start = n - look;
    const int width = right - left + 1, height = bottom - top + 1;
    framedBox(p, QRect(QPoint(left, top), QPoint(right, bottom)), QColor(5, 5, 8));
    p.save();
    // The swing prices seed the range and the closes of the window can only widen it, so both dots
    // stay inside the plot.
    double lo = m_result.swingLow, hi = m_result.swingHigh;
    for (int i = start; i < n; ++i)
        lo = std::min(lo, closes()[std::size_t(i)]), hi = std::max(hi, closes()[std::size_t(i)]);
    // Without this a flat window would give span 0, and yOf() divides by it.
    if (flatSpan(lo, hi))
        hi = lo + 1;
    const double pad = (hi - lo) * 0.04;
    lo -= pad;
    hi += pad;
    const double span = hi - lo;
    const auto xOf = [&](int m) { return left + int(std::trunc(double(m) / double(look - 1) * width)); };
    // Pixel rows grow downward, so the offset is taken from bottom: with lo 96, hi 104 and height
    // 400, a price of 100 lands 200 px above it.
    const auto yOf = [&](double v) { return bottom - int(std::trunc((v - lo) / span * height)); };
    const double last = closes().back();
    // An Arabic desk reads the level labels and the caption from the plot's right edge; time still
    // runs left to right and each label's figures keep their order and their signs.
    const bool fromRight = QGuiApplication::isRightToLeft();
    const auto labelAt = [&](int baseline, const QString& text) {
        // drawText() takes the left end of the baseline, so a label set from the right has to step
        // back by its own width.
        const int x = fromRight ? right - 4 - p.fontMetrics().horizontalAdvance(text) : left + 4;
        p.drawText(QPoint(x, baseline), text);
    };
    p.setFont(monoFont(8, true));
    // prices and kFibRatios are read by the same index and must keep the same order, with no more
    // prices than ratios.
    for (std::size_t k = 0; k < m_result.prices.size(); ++k) {
        const double r = indicators::kFibRatios[k], price = m_result.prices[k];
        // The ratios are floating point, hence the tolerance instead of an exact match.
        const bool golden = std::fabs(r - 0.5) < 1e-6 || std::fabs(r - 0.618) < 1e-6;
        const bool edge = std::fabs(r) < 1e-6 || std::fabs(r - 1.0) < 1e-6;
        const QColor colour = golden ? kAccentMag : edge ? (m_result.uptrend ? kLong : kShort) : kTextDimmed;
        const int y = yOf(price);
        p.setPen(QPen(colour, 1, Qt::DashLine));
        p.drawLine(left, y, right, y);
        // Positive when the last close is above the level: a close of 105 over a level at 100 gets
        // a plus sign. A negative difference gets no prefix here.
        const double diff = last - price;
        p.setPen(golden ? kTextPrimary : colour);
        const Qt::LayoutDirection desk = p.layoutDirection();
        p.setLayoutDirection(Qt::LeftToRight);
        labelAt(y - 2, QStringLiteral("%1% — %2  (%3%4)")
                           .arg(numtext::number(r * 100.0, 'f', 1), priceText(price),
                                diff >= 0 ? QStringLiteral("+") : QString(), differenceText(diff, price)));
        // Restored after each label so that the caption drawn later uses the painter's own
        // direction.
        p.setLayoutDirection(desk);
    }
    p.setPen(QPen(kTextMuted, 1.5));
    for (int m = 0; m + 1 < look; ++m)
        p.drawLine(xOf(m), yOf(closes()[std::size_t(start + m)]), xOf(m + 1),
                   yOf(closes()[std::size_t(start + m + 1)]));
    p.setPen(Qt::NoPen);
    p.setBrush(kLong);
    // Swing indices count from the first bar held, slots from the window's start: with 150 bars
    // and a lookback of 100, index 80 is slot 30.
    p.drawEllipse(QPointF(xOf(m_result.swingLowIndex - start), yOf(m_result.swingLow)), 5, 5);
    p.setBrush(kShort);
    p.drawEllipse(QPointF(xOf(m_result.swingHighIndex - start), yOf(m_result.swingHigh)), 5, 5);
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    labelAt(bottom - 4, tr_("fib retracements · blue low · red high · magenta 50/61.8"));
    p.restore();
}

} // namespace quorvane
