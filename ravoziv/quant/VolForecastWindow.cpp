// The volatility forecast window; see VolForecastWindow.h.
#include "quant/PositiveBars.h"
#include "quant/QuantNotes.h"
#include "quant/VolForecastWindow.h"

#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "quant/QuantChart.h"
#include "quant/QuantStrip.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"

namespace quorvane {

// Turns one symbol's recent closes into a volatility chart with a projection beside it. The timer,
// the shared symbol and the three inputs lead to recompute(), which replaces m_forecast and
// m_dropped and marks the content dirty; paintContent() and subtitle() read those members, so no
// bars are fetched while painting. buildUi() must run before followSymbolInto(), which is handed
// the symbol field created there, and the closing recompute() spares the panel a wait for the
// first tick.
VolForecastWindow::VolForecastWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(620, 460);
    quantstrip::fillBackground(this);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    auto* timer = new QTimer(this);
    timer->setInterval(8000);
    connect(timer, &QTimer::timeout, this, &VolForecastWindow::onTick);
    timer->start();
    recompute();
}

void VolForecastWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this);
    QWidget* strip = row->parentWidget();
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    quantstrip::addLabel(row, QStringLiteral("λ"));
    m_decayBox = new FigureSpinBox(strip);
    // Decimals come before the range because a QDoubleSpinBox rounds its limits to them: at Qt's
    // default of two, 0.999 would become 1.00.
    m_decayBox->setDecimals(3);
    // Staying below 1 leaves each new return some weight: 0.1 % at 0.999, 50 % at 0.5.
    m_decayBox->setRange(0.5, 0.999);
    m_decayBox->setSingleStep(0.005);
    m_decayBox->setValue(m_lambda);
    m_decayBox->setFixedWidth(72);
    row->addWidget(m_decayBox);
    quantstrip::addLabel(row, tr_("HORIZON"));
    m_horizonBox = new CountSpinBox(strip);
    m_horizonBox->setRange(1, 252);
    m_horizonBox->setValue(m_horizon);
    m_horizonBox->setFixedWidth(56);
    row->addWidget(m_horizonBox);
    row->addStretch();
    // Connected only once all the inputs exist and hold their values: setValue() can emit
    // valueChanged, and onParamsChanged() reads all three, so an earlier signal would meet a null
    // m_horizonBox.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &VolForecastWindow::onParamsChanged);
    connect(m_decayBox, &QDoubleSpinBox::valueChanged, this, &VolForecastWindow::onParamsChanged);
    connect(m_horizonBox, &QSpinBox::valueChanged, this, &VolForecastWindow::onParamsChanged);
}

void VolForecastWindow::onTick() { recompute(); }

void VolForecastWindow::onParamsChanged() {
    // All three inputs are read back whichever one changed, so the members agree with the controls
    // before recompute() uses them.
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    m_lambda = m_decayBox->value();
    m_horizon = m_horizonBox->value();
    recompute();
}

void VolForecastWindow::recompute() {
    // Cleared first, so that without an engine the painter finds an empty history and shows its
    // waiting text, not the figures of an earlier symbol.
    m_forecast = {};
    m_dropped = 0;
    if (!m_engine) {
        markContentDirty();
        return;
    }
    // The newest 250 bars as held: σ is read per day and annualised with 252 days, and thinning
    // two years of daily bars to 250 would make a return span two or three sessions.
    const std::vector<QuorvaneBar> bars =
        BarCache::instance().getRecent(m_engine, 250, EngineHandle::seedForKey(m_symbol), 2000);
    // The closes are filtered before compute() applies its minimum of 30: 35 bars with 6 left out
    // give 29 closes and no forecast, while m_dropped stays 6 for the empty panel to report.
    const quantmath::PositiveBars kept = quantmath::positiveBars(bars);
    m_dropped = kept.dropped();
    m_forecast = ewma::compute(kept.closes, m_lambda, m_horizon);
    markContentDirty();
}

// colour is written on both paths and must not be null. With a median σ of 1.00 %, a latest σ of
// 1.15 % gives kShort, 0.85 % gives kLong and 1.05 % gives kAccentMag.
QString VolForecastWindow::subtitle(QColor* colour) const {
    if (m_forecast.history.empty()) {
        *colour = kTextMuted;
        return m_symbol + QStringLiteral(" · —");
    }
    const double sigma = m_forecast.history.back();
    const double median = ewma::percentile(m_forecast.history, 0.5);
    *colour = sigma > 1.1 * median ? kShort : sigma < 0.9 * median ? kLong : kAccentMag;
    // With σ = 0.012 and a horizon of 10 this reads 1.20 % a day, 19.0 % a year (times √252) and
    // 3.79 % over the horizon (times √10). The single arg() call fills all the places in one pass,
    // so a % in the symbol is not taken for a place marker.
    return tr_("%1 · σ %2%/d · %3%/yr · %4d→%5% · λ=%6")
        .arg(m_symbol, numtext::number(100 * sigma, 'f', 2), numtext::number(100 * sigma * std::sqrt(252.0), 'f', 1),
             QString::number(m_horizon), numtext::number(100 * sigma * std::sqrt(double(m_horizon)), 'f', 2),
             numtext::number(m_lambda, 'f', 3));
}

void VolForecastWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int W = rect.width();
    const int H = rect.height();
    QColor subColour;
    const QString sub = subtitle(&subColour);
    p.save();
    // panelHeader is given a width but no position, so the painter itself is moved below the input
    // strip; the restore keeps that shift out of the chart's coordinates.
    p.translate(0, quantstrip::kStripHeight);
    dense::panelHeader(p, W, tr_("VOL FORECAST"), sub, subColour);
    p.restore();
    const int Hh = 22;
    const std::vector<double>& hist = m_forecast.history;
    const std::vector<double>& fc = m_forecast.forecast;
    if (hist.empty()) {
        dense::honestEmpty(p, QRect(QPoint(0, Hh + quantstrip::kStripHeight), QPoint(W - 1, H - 1)),
                           quantnotes::withDroppedBars(tr_("Awaiting ≥ 30 bars for %1…").arg(m_symbol), m_dropped),
                           true);
        return;
    }
    // The chart reaches the bottom; bars left out for a close at or below zero are counted on a
    // footer line under it.
    if (m_dropped > 0)
        dense::legendFooter(p, rect, quantnotes::withDroppedBars(QString(), m_dropped), {}, true);
    // Both corner points are inclusive: 8 pixels stay free at the left and right, and at the
    // bottom 8, or 23 when the footer line is drawn.
    const QRect box(QPoint(8, Hh + quantstrip::kStripHeight), QPoint(W - 9, H - (m_dropped > 0 ? 24 : 9)));
    // A width of 76 leaves a box 60 pixels wide, the same least size that is asked of its height.
    if (W < 76 || box.height() < 60)
        return;
    const int x1 = box.left(), y1 = box.top(), x2 = box.right(), y2 = box.bottom();
    p.fillRect(box, QColor(5, 5, 8));
    p.save();
    p.setPen(QPen(kBorder, 1));
    p.drawRect(box);
    const auto [mn, mx] = std::minmax_element(hist.begin(), hist.end());
    double lo = *mn;
    // Only the last forecast value can raise the top, since √k grows with k. The first one equals
    // the last history value, so the history alone settles the low end.
    double hi = std::max(*mx, fc.empty() ? *mx : fc.back());
    double span = hi - lo;
    // A flat history gets a span of 1, because y() divides by T - B.
    if (span < 1e-6) {
        span = 1;
        hi = lo + 1;
    }
    const double pad = 0.05 * span;
    // The padding must not take the axis below zero, which no volatility reaches: lo = 0.01 and hi
    // = 0.03 give B = 0.009 and T = 0.031, but lo = 0.001 and hi = 0.041 give B = 0.
    const double T = hi + pad, B = std::max(lo - pad, 0.0);
    const auto y = [&](double v) { return y2 - int((v - B) / (T - B) * double(y2 - y1 + 1)); };
    p.setFont(monoFont(8, false));
    const std::pair<double, QString> levels[] = {{ewma::percentile(hist, 0.25), tr_("CALM p25 %1%")},
                                                 {ewma::percentile(hist, 0.75), tr_("STRESSED p75 %1%")},
                                                 {ewma::percentile(hist, 0.95), tr_("CRISIS p95 %1%")}};
    // The rails come lowest first (p25 <= p75 <= p95), so each name stands at its rail or a line
    // above the name under it: rails closer than a line (a calm history, a flat one on the floor)
    // wrote their names over each other.
    int below = y2 + p.fontMetrics().height() + 2;
    for (const auto& [level, text] : levels) {
        if (level < B || level > T)
            continue;
        p.setPen(QPen(kTextDimmed, 1, Qt::DotLine));
        p.drawLine(x1, y(level), x2, y(level));
        p.setPen(kTextDimmed);
        // Each rail is named at the chart's reading side, as its key is.
        const QString name = text.arg(numtext::number(100 * level, 'f', 2));
        // With a line height of 11, a p25 rail at y = 380 has its name at 378; a p75 rail at 375
        // would put its own at 373, so it is lifted to 367.
        const int baseline = std::min(y(level) - 2, below - p.fontMetrics().height());
        below = baseline;
        p.drawText(QPoint(quantchart::keyLeft(p, box, 4, p.fontMetrics().horizontalAdvance(name)), baseline), name);
    }
    // History takes the left 60 % of the box and the forecast the rest, whatever their lengths.
    const int G = int(0.6 * double(x2 - x1 + 1));
    const std::size_t m = hist.size();
    p.setPen(QPen(kTextPrimary, 1.5));
    const auto hx = [&](std::size_t i) { return x1 + int(double(i) / double(std::max<std::size_t>(m - 1, 1)) * G); };
    for (std::size_t i = 1; i < m; ++i)
        p.drawLine(hx(i - 1), y(hist[i - 1]), hx(i), y(hist[i]));
    if (!fc.empty()) {
        const std::size_t h = fc.size();
        p.setPen(QPen(kAccentMag, 1.5, Qt::DashLine));
        // Step 0 falls on the divider, where the history ends, and holds the same σ, so the two
        // lines meet. A horizon of 1 has a single point and draws no forecast line.
        const auto fx = [&](std::size_t j) {
            return x1 + G + int(double(j) / double(std::max<std::size_t>(h - 1, 1)) * (x2 - x1 - G));
        };
        for (std::size_t j = 1; j < h; ++j)
            p.drawLine(fx(j - 1), y(fc[j - 1]), fx(j), y(fc[j]));
    }
    p.setPen(QPen(kTextDimmed, 1, Qt::DashLine));
    p.drawLine(x1 + G, y1, x1 + G, y2);
    p.setPen(kTextDimmed);
    // The key at the chart's reading side: the top right on an Arabic desk, over the forecast.
    const QString key = tr_("EWMA σ · white history · magenta forecast");
    const QFontMetrics fm = p.fontMetrics();
    const QPoint keyAt(quantchart::keyLeft(p, box, 4, fm.horizontalAdvance(key)), y1 + 13);
    p.drawText(keyAt, key);
    if (!fc.empty()) {
        // The forecast is named where it starts, a line lower where the key stands there.
        const QString forecast = tr_("FORECAST √t");
        // drawText() takes a baseline, so both rectangles start one ascent above it; otherwise the
        // overlap test would compare areas below the actual text.
        const QRect keyBox(keyAt.x(), keyAt.y() - fm.ascent(), fm.horizontalAdvance(key), fm.height());
        const QRect named(x1 + G + 4, y1 + 13 - fm.ascent(), fm.horizontalAdvance(forecast), fm.height());
        p.drawText(QPoint(x1 + G + 4, named.intersects(keyBox) ? y1 + 26 : y1 + 13), forecast);
    }
    p.restore();
}

} // namespace quorvane
