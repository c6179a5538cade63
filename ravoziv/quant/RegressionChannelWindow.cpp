// The regression channel window; see RegressionChannelWindow.h.
#include "quant/RegressionChannelWindow.h"

#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QPolygonF>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "data/BarCache.h"
#include "engine_bridge/EngineHandle.h"
#include "market/PriceSpan.h"
#include "market/PriceText.h"
#include "quant/QuantChart.h"
#include "quant/QuantStrip.h"
#include "render/TextPlace.h"
#include "render/dense.h"
#include "shell/SymbolBus.h"
#include "ui/graph.h"

namespace quorvane {

// Fits a straight line to the last m_lookback closes and paints it over them with a band of m_k
// sigmas on either side. Edits, the bus, the timer and onTick all lead to recompute, which refills
// m_closes and m_fit; painting reads these together with m_k, which the fit does not use. An empty
// m_closes stands for having no fit to show.
RegressionChannelWindow::RegressionChannelWindow(EngineHandle* engine, SymbolBus* bus, QWidget* parent)
    : PerfPanel(parent), m_engine(engine) {
    setMinimumSize(640, 440);
    quantstrip::fillBackground(this);
    buildUi();
    quantstrip::followSymbolInto(this, bus, &m_symbol, m_symbolField, [this] { recompute(); });
    startGatedRecompute(5000, [this] { recompute(); });
    recompute();
}

void RegressionChannelWindow::buildUi() {
    QHBoxLayout* row = quantstrip::addStrip(this);
    QWidget* strip = row->parentWidget();
    quantstrip::addLabel(row, tr_("SYM"));
    m_symbolField = quantstrip::addSymbolField(row, m_symbol, 60);
    quantstrip::addLabel(row, tr_("LOOKBACK"));
    m_lookbackBox = new CountSpinBox(strip);
    // Set before the value, since a plain QSpinBox starts with 99 as its top and would cut a
    // longer lookback to that. The limit of 240 stays under the 250 bars recompute asks for.
    m_lookbackBox->setRange(20, 240);
    m_lookbackBox->setSingleStep(10);
    m_lookbackBox->setValue(m_lookback);
    m_lookbackBox->setFixedWidth(56);
    row->addWidget(m_lookbackBox);
    quantstrip::addLabel(row, tr_("K·σ"));
    m_widthBox = new FigureSpinBox(strip);
    m_widthBox->setDecimals(2);
    m_widthBox->setRange(0.5, 5);
    m_widthBox->setValue(m_k);
    m_widthBox->setFixedWidth(56);
    row->addWidget(m_widthBox);
    row->addStretch();
    // Connected after the starting values are set: an earlier valueChanged would run
    // onParamsChanged before m_widthBox exists.
    connect(m_symbolField, &QLineEdit::editingFinished, this, &RegressionChannelWindow::onParamsChanged);
    connect(m_lookbackBox, &QSpinBox::valueChanged, this, &RegressionChannelWindow::onParamsChanged);
    connect(m_widthBox, &QDoubleSpinBox::valueChanged, this, &RegressionChannelWindow::onParamsChanged);
}

void RegressionChannelWindow::onParamsChanged() {
    // All three controls are read whichever one changed, so a step of the lookback also takes up a
    // symbol typed but not yet entered.
    m_symbol = quantstrip::takeSymbol(m_symbolField);
    m_lookback = m_lookbackBox->value();
    m_k = m_widthBox->value();
    recompute();
}

void RegressionChannelWindow::onTick() { recompute(); }

void RegressionChannelWindow::recompute() {
    // m_fit keeps its old values on the early returns, so a reader must look at m_closes first, as
    // subtitle and paintContent do.
    m_closes.clear();
    if (!m_engine) {
        markContentDirty();
        return;
    }
    // The newest 250 bars as held: the lookback counts bars and the slope is per bar, and
    // thinning a longer history to 250 would stretch a bar over two or three sessions.
    const std::vector<QuorvaneBar> bars =
        BarCache::instance().getRecent(m_engine, 250, EngineHandle::seedForKey(m_symbol), 2000);
    // A lookback of 100 needs at least 101 bars. With 250 held, the loop below takes indexes 150
    // to 249, the newest 100.
    if (bars.size() <= std::size_t(m_lookback)) {
        markContentDirty();
        return;
    }
    for (std::size_t i = bars.size() - std::size_t(m_lookback); i < bars.size(); ++i)
        m_closes.push_back(bars[i].close);
    m_fit = channel::fit(m_closes);
    markContentDirty();
}

QString RegressionChannelWindow::subtitle(QColor* colour) const {
    if (m_closes.size() < 2) {
        *colour = kTextMuted;
        return m_symbol + QStringLiteral(" · —");
    }
    // The sign of the slope alone decides the word and the colour: b = 0.0001 is already UP, and
    // only an exact 0 is FLAT.
    const char* direction = m_fit.b > 0 ? "UP" : m_fit.b < 0 ? "DOWN" : "FLAT";
    *colour = m_fit.b > 0 ? kLong : m_fit.b < 0 ? kShort : kAccentMag;
    return trCount("%1 · %2 · %3 bps/bar · R² %4 · %5σ · %6 bar", "%1 · %2 · %3 bps/bar · R² %4 · %5σ · %6 bars",
                   m_lookback)
        .arg(m_symbol, QLatin1String(direction), numtext::number(m_fit.bps, 'f', 1), numtext::number(m_fit.r2, 'f', 3),
             numtext::number(m_fit.z, 'f', 2))
        // Isolated, the count stands beside its word in an Arabic line, not beside the σ before it.
        .arg(numtext::leftToRight(QString::number(m_lookback)));
}

void RegressionChannelWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int W = rect.width();
    const int H = rect.height();
    QColor subColour;
    const QString sub = subtitle(&subColour);
    p.save();
    p.translate(0, quantstrip::kStripHeight);
    dense::panelHeader(p, W, tr_("REGRESSION CHANNEL"), sub, subColour);
    p.restore();
    const int Hh = 22;
    if (m_closes.empty()) {
        dense::honestEmpty(p, QRect(QPoint(0, Hh + quantstrip::kStripHeight), QPoint(W - 1, H - 1)),
                           tr_("Awaiting bars for %1").arg(m_symbol) + QStringLiteral("…"), true);
        return;
    }
    if (W < 76 || H - Hh - 44 < 60)
        return;
    const std::size_t n = m_closes.size();
    const double a = m_fit.a, b = m_fit.b, s = m_fit.sigma, k = m_k;
    // The line's value at the last bar, n - 1 steps after the first: a = 100, b = 0.5 and 100
    // closes give 149.5. The line and the band's edges are straight, so their two ends are enough
    // to draw them.
    const double end = a + b * double(n - 1);
    const auto [mn, mx] = std::minmax_element(m_closes.begin(), m_closes.end());
    double lo = std::min(a - k * s, *mn);
    double hi = std::max(end + k * s, *mx);
    if (flatPriceSpan(lo, hi))
        hi = lo + 1;
    const double pad = 0.04 * (hi - lo);
    // The top, 58, is the strip's 28 pixels, 22 for the header and a gap of 8. A window 440 high
    // gives the rectangle 374 pixels, ending 8 above the lower edge.
    const graph::Plot plot = graph::layout(QRectF(8, Hh + 36, W - 16, H - Hh - 44), lo - pad, hi + pad, 4, 10);
    if (plot.w < 50 || plot.h < 50)
        return;
    const double X0 = plot.x, X1 = plot.x + plot.w;
    p.fillRect(QRectF(plot.x, plot.y, plot.w, plot.h), QColor(5, 5, 8));
    // The grid goes down before the band, whose alpha of 35 in 255 lets it show through. The ticks
    // are kept so that the value labels at the end match these lines.
    const QList<double> ticks = graph::drawGrid(p, plot, 0);
    QColor band = kAccentMag;
    band.setAlpha(35);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // The corners run round the band: upper left, upper right, lower right, lower left. Swapping
    // two neighbours would make the shape cross itself.
    p.drawPolygon(QPolygonF({QPointF(X0, plot.pixelOf(a + k * s)), QPointF(X1, plot.pixelOf(end + k * s)),
                             QPointF(X1, plot.pixelOf(end - k * s)), QPointF(X0, plot.pixelOf(a - k * s))}));
    p.setPen(QPen(kTextPrimary, 1.5));
    // The first close lands on X0 and the last on X1, the ends the fitted line uses too, so both
    // share one x scale.
    const auto at = [&](std::size_t i) {
        return QPoint(int(X0 + plot.w * double(i) / double(std::max<std::size_t>(n - 1, 1))),
                      int(plot.pixelOf(m_closes[i])));
    };
    for (std::size_t i = 1; i < n; ++i)
        p.drawLine(at(i - 1), at(i));
    p.setPen(QPen(b > 0 ? kLong : b < 0 ? kShort : kTextMuted, 2));
    p.drawLine(QPoint(int(X0), int(plot.pixelOf(a))), QPoint(int(X1), int(plot.pixelOf(end))));
    p.setPen(QPen(kAccentMag, 1, Qt::DashLine));
    // k * s is in price units, and the same offset at both ends keeps each edge parallel to the
    // line.
    for (double side : {k * s, -k * s})
        p.drawLine(QPointF(X0, plot.pixelOf(a + side)), QPointF(X1, plot.pixelOf(end + side)));
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    // An Arabic key keeps the band's "±k·σ" with its sign in front.
    const QString key = numtext::figuresLeftToRight(tr_("close white · OLS line · ±k·σ channel"));
    const QRect plotBox(QPoint(int(X0), int(plot.y)), QPoint(int(X0 + plot.w) - 1, int(plot.y + plot.h) - 1));
    {
        // The key is laid against the plot's reading side.
        const TextPlaceScope onPlot(p, TextPlaceKind::Plot, QRectF(plotBox));
        p.drawText(QPoint(quantchart::keyLeft(p, plotBox, 5, p.fontMetrics().horizontalAdvance(key)), int(plot.y) + 13),
                   key);
    }
    p.restore();
    // Drawn after the band and the lines, so that they cannot cover it.
    graph::drawSpine(p, plot);
    // The axis is written in the symbol's prices at their level: a 6E channel in cents read
    // "1.08" on every grid line.
    graph::drawValueLabels(p, plot, ticks, priceRuleForSymbol(m_symbol, m_closes.back()).decimals);
}

} // namespace quorvane
