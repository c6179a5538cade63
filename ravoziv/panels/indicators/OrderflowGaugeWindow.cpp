// The order-flow gauge window; see OrderflowGaugeWindow.h.
#include "panels/indicators/OrderflowGaugeWindow.h"

#include "core/FigureSpinBox.h"
#include "core/MonoFont.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "panels/indicators/IndicatorWindow.h"
#include "render/dense.h"
#include "core/numtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

// Shows one symbol's order flow as a header, a pressure bar and a price trace. Trades arrive
// through ingestTrade and only add to m_gauge; the timer's onTick closes a slot and asks for a
// repaint, and paintEvent reads the figures for m_windowSec. The timer starts with the window and
// onTick doesn't check visibility, so sampling goes on while hidden. Until a first accepted print
// the paint stops at a waiting note.
OrderflowGaugeWindow::OrderflowGaugeWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(520, 360);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, kBg);
    setPalette(pal);
    buildUi();
    m_tickTimer = new QTimer(this);
    // The interval has to stay the gauge's slot length, since its figures count four samples to a
    // second.
    m_tickTimer->setInterval(OrderflowGauge::kSampleMs);
    connect(m_tickTimer, &QTimer::timeout, this, &OrderflowGaugeWindow::onTick);
    m_tickTimer->start();
}

OrderflowGaugeWindow::~OrderflowGaugeWindow() = default;

void OrderflowGaugeWindow::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* strip = new QWidget(this);
    // paintEvent shifts its header down by the same 28 px, so the two numbers change together.
    strip->setFixedHeight(28);
    strip->setStyleSheet(QStringLiteral(
        "QLabel{color:#a0a5aa;font-family:'Tahoma','Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;}"
        "QSpinBox{background:#0a0a0c;color:#f0f0f0;border:1px solid #1a1a1e;border-radius:0;font-family:'Tahoma',"
        "'Verdana','Segoe UI','Arial',sans-serif;font-size:8pt;padding:1px 3px;}"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("WINDOW"), strip));
    m_windowSpin = new CountSpinBox(strip);
    m_windowSpin->setRange(5, 300);
    m_windowSpin->setSuffix(QLatin1Char(' ') + tr_("sec"));
    // Set before the connect, so the starting value doesn't run the handler.
    m_windowSpin->setValue(m_windowSec);
    m_windowSpin->setFixedWidth(80);
    connect(m_windowSpin, &QSpinBox::valueChanged, this, [this](int v) {
        m_windowSec = v;
        update();
    });
    row->addWidget(m_windowSpin);
    row->addStretch(1);
    outer->addWidget(strip, 0);
    // An empty filler that takes the remaining height and so keeps the strip at the top.
    outer->addWidget(new QWidget(this), 1);
}

void OrderflowGaugeWindow::setSymbol(const QString& symbol) {
    if (m_gauge.setSymbol(symbol))
        update();
}

void OrderflowGaugeWindow::ingestTrade(const QString& symbol, double price, double size, bool buy) {
    // No repaint here: a busy tape would ask for one per print, while onTick asks four times a
    // second.
    m_gauge.ingest(symbol, price, size, buy);
}

void OrderflowGaugeWindow::onTick() {
    m_gauge.sample();
    update();
}

QString OrderflowGaugeWindow::statusWord() const {
    if (!m_gauge.live())
        return QStringLiteral("awaiting flow");
    const double r = m_gauge.figures(m_windowSec).ratio;
    // The limits are strict, so a ratio between them reads as balanced, and so does a live window
    // without prints, whose ratio is 0.5. 60 bought against 40 sold gives 0.6, BUY-LED.
    return r > 0.55 ? QStringLiteral("BUY-LED") : r < 0.45 ? QStringLiteral("SELL-LED") : QStringLiteral("BALANCED");
}

void OrderflowGaugeWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int w = width(), ht = height();
    p.fillRect(rect(), kBgCard);
    const bool live = m_gauge.live();
    const OrderflowGauge::Figures f = m_gauge.figures(m_windowSec);
    const QString word = statusWord();
    // Repeats statusWord's thresholds, as the imbalance field does below, so a changed limit has
    // to change in all three places or word and colour disagree.
    const QColor wordColour = !live ? kTextMuted : f.ratio > 0.55 ? kLong : f.ratio < 0.45 ? kShort : kAccentMag;
    QList<dense::HeaderField> fields;
    if (live) {
        const auto signColour = [](double v) { return v > 0 ? kLong : v < 0 ? kShort : kTextSecondary; };
        // Looks at the last 40 samples whatever window is chosen.
        const bool absorbing = m_gauge.absorption();
        fields << dense::HeaderField{QStringLiteral("DELTA (win)"), numtext::asprintfPlusOnZero("%+.0f", f.delta),
                                     signColour(f.delta)}
               << dense::HeaderField{QStringLiteral("CVD (cum)"), numtext::asprintfPlusOnZero("%+.0f", f.cumulative),
                                     signColour(f.cumulative)}
               << dense::HeaderField{QStringLiteral("IMBALANCE"), numtext::asprintfPlusOnZero("%+.1f%%", f.imbalance),
                                     f.ratio > 0.55   ? kLong
                                     : f.ratio < 0.45 ? kShort
                                                      : kTextSecondary}
               << dense::HeaderField{QStringLiteral("STATE"), absorbing ? tr_("ABSORPTION") : tr_("ACTIVE"),
                                     absorbing ? kWarning : kTextMuted};
    }
    p.save();
    p.translate(0, 28);
    // The painter is shifted here, so h counts from below the strip; after the restore each use
    // adds the 28 back, as in h + 32 for 4 px under the header.
    const int h = dense::securityHeader(p, w, QStringLiteral("ORDER FLOW GAUGE"), m_gauge.symbol(), fields, word,
                                        wordColour, QString());
    p.restore();
    if (!live) {
        dense::honestEmpty(p, QRect(QPoint(0, h + 28), QPoint(w - 1, ht - 1)),
                           tr_("Waiting for live T&S on %1…").arg(m_gauge.symbol()), true);
        return;
    }
    const int y = dense::sectionBanner(p, 8, h + 32, w - 16, QStringLiteral("BUY / SELL PRESSURE"), 15);
    const QRect bar(QPoint(8, y + 4), QPoint(w - 9, y + 33));
    m_pressureBar = bar;
    // The bar reads the way the desk does: an Arabic desk has the buyers' side at the left, buy
    // pressure growing leftwards from the middle and "SELL" first at the right edge.
    const dense::TableSpan side = dense::tableSpan(p, 0, w);
    // The gauge's percentage scaled to -1..1: a ratio of 0.65 gives an imbalance of 30 and 0.3
    // here.
    const double imbalance = std::clamp(f.imbalance / 100.0, -1.0, 1.0);
    side.paintTurned(p, bar, [&](const QRect& placed) { dense::divergingBar(p, placed, imbalance); });
    p.save();
    p.setFont(monoFont(8, false));
    p.setPen(kShort);
    p.drawText(side.box(QRect(QPoint(14, bar.top()), QPoint(73, bar.bottom()))),
               int(side.align(Qt::AlignLeft | Qt::AlignVCenter)), tr_("SELL"));
    p.setPen(kLong);
    p.drawText(side.box(QRect(QPoint(w - 75, bar.top()), QPoint(w - 16, bar.bottom()))),
               int(side.align(Qt::AlignRight | Qt::AlignVCenter)), tr_("BUY"));
    p.restore();
    const std::deque<OrderflowGauge::Sample>& samples = m_gauge.samples();
    const int n = int(samples.size());
    // Two samples are the least that make a segment, and n - 1 divides below. In a window too low
    // for the trace the footer is left out as well.
    if ((ht - 1) - (y + 33) - 31 < 40 || n < 2)
        return;
    const int left = 8, right = w - 9, top = y + 41, bottom = ht - 25;
    IndicatorWindow::framedBox(p, QRect(QPoint(left, top), QPoint(right, bottom)), QColor(5, 5, 8));
    p.save();
    double lo = 1e300, hi = -1e300;
    for (const OrderflowGauge::Sample& s : samples)
        lo = std::min(lo, s.price), hi = std::max(hi, s.price);
    // A price that stood still would make hi - lo zero, and it divides below; with a span of 1 the
    // trace runs along the bottom edge instead.
    if (IndicatorWindow::flatSpan(lo, hi))
        hi = lo + 1;
    const int pw = right - left + 1, ph = bottom - top + 1;
    // Segments, not one polyline: a wide antialiased polyline is stroked as a single path, and a
    // trace that zig-zags over thousands of prints made that path's outline take seconds a frame.
    QList<QLineF> trace;
    trace.reserve(n - 1);
    QPointF last;
    for (int k = 0; k < n; ++k) {
        // With five samples and pw 504, k = 2 lands at 8 + 252 = 260. The lowest price falls on
        // bottom.
        const QPointF at(left + int(std::trunc(double(k) / double(n - 1) * pw)),
                         bottom - int(std::trunc((samples[std::size_t(k)].price - lo) / (hi - lo) * ph)));
        if (k > 0)
            trace.append(QLineF(last, at));
        last = at;
    }
    p.setPen(QPen(kTextMuted, 1.5));
    p.drawLines(trace);
    p.setFont(monoFont(8, false));
    p.setPen(kTextDimmed);
    // The trace keeps time left to right; its caption stands in the corner the desk reads first.
    side.drawRun(p, left + 5, top + 13, tr_("PRICE"));
    p.restore();
    dense::legendFooter(p, rect(), tr_("aggressor flow — REAL T&S, %1s window").arg(m_windowSec),
                        {{tr_("buy"), kLong}, {tr_("sell"), kShort}}, true);
}

} // namespace quorvane
