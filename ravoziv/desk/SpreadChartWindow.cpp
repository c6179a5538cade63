// The spread chart; see SpreadChartWindow.h.
#include "desk/SpreadChartWindow.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "desk/DeskBars.h"
#include "render/dense.h"
#include "ui/graph.h"
#include "core/numtext.h"

namespace quorvane {

namespace {

// A spread that never moved has no z: a point is no number of deviations from a mean it sits
// on, so "+0.00σ" would read as measured calm where nothing was measured.
constexpr double kLeastDeviation = 1e-9;

// Returns NaN instead of dividing by a deviation near zero. NaN fails every >= test, so an
// unmeasured z falls to the dimmed pen and the lighter weight wherever its size is compared below.
double zOf(double v, double mean, double stdDev) {
    return stdDev > kLeastDeviation ? (v - mean) / stdDev : std::numeric_limits<double>::quiet_NaN();
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

} // namespace

// Gives one value per bar in the same order, with the time brought to seconds so that both legs of
// the spread are joined in the same unit.
std::vector<TimedValue> closesBySecond(const std::vector<QuorvaneBar>& bars) {
    std::vector<TimedValue> out;
    out.reserve(bars.size());
    for (const QuorvaneBar& b : bars)
        out.push_back({barTimeSeconds(b.time), b.close});
    return out;
}

// Computes A minus ratio times B over the paired closes, then the mean, the deviation and the z of
// the newest point. That point is part of the mean and deviation it is measured against.
std::optional<SpreadStats> spreadOf(const std::vector<QuorvaneBar>& a, const std::vector<QuorvaneBar>& b, double ratio,
                                    std::size_t window) {
    // Pairing comes before the cut, so the window counts matched pairs and not the bars of either
    // leg. Cutting first could leave two tails that hardly overlap.
    const PairedSeries pairs = tailOf(pairByTime(closesBySecond(a), closesBySecond(b), JoinGrid::Day), window);
    const std::size_t n = pairs.times.size();
    // Fewer than four pairs give no result at all, which also keeps the divisions by n and the
    // call to back() below valid.
    if (n < 4)
        return std::nullopt;
    SpreadStats s;
    s.values.reserve(n);
    // With A at 5000, B at 18000 and a ratio of 0.25 the spread is 5000 - 4500 = 500.
    for (std::size_t i = 0; i < n; ++i)
        s.values.push_back(pairs.valuesA[i] - ratio * pairs.valuesB[i]);
    double sum = 0.0;
    for (double v : s.values)
        sum += v;
    s.mean = sum / double(n);
    double squares = 0.0;
    for (double v : s.values)
        squares += (v - s.mean) * (v - s.mean);
    // This is the population deviation, divided by n and not n - 1. Values 1, 2, 3, 4 have the
    // mean 2.5 and squares summing to 5, so the deviation is about 1.118 and the last value's z
    // about 1.34.
    s.stdDev = std::sqrt(squares / double(n));
    s.z = zOf(s.values.back(), s.mean, s.stdDev);
    return s;
}

QColor spreadZColour(double z) {
    if (!std::isfinite(z))
        return kTextDimmed;
    // The sign of z is dropped: the colour tells distance from the mean, not direction. A z of +1
    // or -1 gives t = 0.5, halfway between the two colours, and from 2 outwards t stays at 1, the
    // full kShort.
    const double t = std::min(0.5 * std::fabs(z), 1.0);
    return QColor(int(kLong.red() + t * (kShort.red() - kLong.red())),
                  int(kLong.green() + t * (kShort.green() - kLong.green())),
                  int(kLong.blue() + t * (kShort.blue() - kLong.blue())));
}

SpreadCurveWidget::SpreadCurveWidget(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(280);
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle itself, also when it returns early for lack of data.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the hover readout
    // would not follow the cursor.
    setMouseTracking(true);
}

void SpreadCurveWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), kBg);
    p.setPen(QPen(kBorder, 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const int n = int(values.size());
    if (n < 2) {
        graph::honestEmpty(p, QRectF(rect()), tr_("Waiting for data\u2026"));
        return;
    }
    // At 2.5 deviations the scale leaves room beyond the outer lines at 2. The small floor gives a
    // flat spread, whose deviation is zero, some height of its own.
    const double band = std::max(2.5 * stdDev, 1e-6);
    double lo = std::min(mean - band, *std::min_element(values.begin(), values.end()));
    double hi = std::max(mean + band, *std::max_element(values.begin(), values.end()));
    // At very large values the floor above is lost to rounding and both ends come out equal, so
    // the range is opened by hand.
    if (std::fabs(hi - lo) < 1e-9)
        hi = lo + 1;
    const graph::Plot plot = graph::layout(QRectF(10, 0, width() - 14, height()), lo, hi, 16, 22);
    // Kept as a member because mouseMoveEvent turns the cursor position into an index with the
    // geometry of the last paint.
    plotRect = QRectF(plot.x, plot.y, plot.w, plot.h);
    p.fillRect(plotRect, kBgChart);
    const auto y = [&plot](double v) { return plot.pixelOf(v); };
    // Points are spaced evenly by index, not by time, so a gap in the dates takes no extra width.
    // The early return for n < 2 keeps the divisor at 1 or more.
    const auto x = [&plot, n](int i) { return plot.x + plot.w * i / double(n - 1); };

    p.save();
    p.setClipRect(plotRect);
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(QPointF(plot.x, y(mean + 2 * stdDev)), QPointF(plot.x + plot.w, y(mean - 2 * stdDev))),
               QColor(0x6A, 0x74, 0x82, 36));
    // Drawn over the wider band: both fills are translucent, so the inner deviation comes out
    // stronger where they overlap.
    p.fillRect(QRectF(QPointF(plot.x, y(mean + stdDev)), QPointF(plot.x + plot.w, y(mean - stdDev))),
               QColor(0x6A, 0x74, 0x82, 34));
    p.restore();

    const QList<double> grid = graph::drawGrid(p, plot, 0);
    graph::drawZeroLine(p, plot);
    QPen meanPen(withAlpha(kAccent, 154), 1);
    meanPen.setDashPattern({4, 4});
    p.setPen(meanPen);
    p.drawLine(QPointF(plot.x, y(mean)), QPointF(plot.x + plot.w, y(mean)));
    // A spread that never moved has no deviation bands: they would all lie on the mean, their
    // captions stacked on its own.
    const bool banded = stdDev > kLeastDeviation;
    p.setPen(QPen(kTextDimmed, 1, Qt::DotLine));
    for (double k : {-2.0, -1.0, 1.0, 2.0})
        if (banded)
            p.drawLine(QPointF(plot.x, y(mean + k * stdDev)), QPointF(plot.x + plot.w, y(mean + k * stdDev)));

    const double last = values.back();
    const double zLast = zOf(last, mean, stdDev);
    const QColor zc = spreadZColour(zLast);
    const double meanY = y(std::clamp(mean, lo, hi));
    QPainterPath area;
    area.setFillRule(Qt::OddEvenFill);
    area.moveTo(x(0), y(values[0]));
    for (int i = 1; i < n; ++i)
        area.lineTo(x(i), y(values[std::size_t(i)]));
    // The outline runs back along the mean, so the shading fills the space between curve and mean
    // on either side of it and not down to the plot's bottom.
    area.lineTo(x(n - 1), meanY);
    area.lineTo(x(0), meanY);
    area.closeSubpath();
    p.save();
    p.setClipRect(plotRect);
    p.setPen(Qt::NoPen);
    p.fillPath(area, withAlpha(zc, 34));
    p.restore();
    p.save();
    // The clip is two pixels wider than the plot, so the thick line is not shaved where it runs
    // along an edge.
    p.setClipRect(plotRect.adjusted(-2, -2, 2, 2));
    graph::drawSeries(p, plot, QList<double>(values.begin(), values.end()), zc, graph::Series::Line, 2);
    p.restore();
    const QPointF lastPoint(x(n - 1), y(last));
    p.setPen(Qt::NoPen);
    // A larger disc in the background colour goes under the coloured one and leaves a ring that
    // sets the last point off from the line.
    p.setBrush(kBgChart);
    p.drawEllipse(lastPoint, 4, 4);
    p.setBrush(zc);
    p.drawEllipse(lastPoint, 2.6, 2.6);
    graph::drawSpine(p, plot);
    graph::drawValueLabels(p, plot, grid, 2);

    QFont captionFont = p.font();
    captionFont.setPointSizeF(7);
    captionFont.setWeight(QFont::Normal);
    p.setFont(captionFont);
    const struct {
        const char* text;
        double k;
    } captions[] = {{"+1\u03C3", 1}, {"-1\u03C3", -1}, {"+2\u03C3", 2}, {"-2\u03C3", -2}, {"\u03BC", 0}};
    for (const auto& c : captions) {
        if (c.k != 0 && !banded)
            continue;
        p.setPen(c.k == 0 ? kAccent : kTextDimmed);
        const double ly = y(mean + c.k * stdDev);
        p.drawText(QRectF(plot.x + plot.w - 26, ly - 7, 26, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromUtf8(c.text));
    }
    const int px = int(plot.x + plot.w + 3);
    const double top = plot.y + 9;
    const double bottom = plot.y + plot.h - 9;
    // Nine pixels is half a pill's height, so clamping the centre between top and bottom keeps the
    // whole pill beside the plot.
    const int vy = int(std::clamp(y(last), top, bottom));
    dense::endLabelPill(p, QRect(QPoint(px, vy - 9), QPoint(px + 49, vy + 8)), zc, numtext::asprintfPlusOnZero("%+.2f", last));
    // The second pill sits at the height of the mean but prints the z of the last value.
    double zy = std::clamp(y(mean), top, bottom);
    // Each pill is 18 rows high, so centres 18 apart just touch. With the value pill at 100 and
    // the mean at 110 the distance is 10, and the z pill moves to 118, subject to the limit at the
    // bottom.
    if (std::fabs(zy - vy) < 18)
        zy = vy + 18;
    const int zyi = int(std::min(zy, bottom));
    dense::endLabelPill(p, QRect(QPoint(px, zyi - 9), QPoint(px + 49, zyi + 8)), zc,
                        numtext::asprintfPlusOnZero("%+.2f\u03C3", zLast));

    // The index is checked again here because recompute can replace the values with a shorter
    // series while the cursor rests, and hoverIndex is not reset then.
    if (hoverIndex >= 0 && hoverIndex < n) {
        const double xh = x(hoverIndex);
        const double hv = values[std::size_t(hoverIndex)];
        const double yh = y(hv);
        QPen hoverPen(withAlpha(kAccent, 136), 1, Qt::DashLine);
        p.setPen(hoverPen);
        p.drawLine(QPointF(xh, plot.y), QPointF(xh, plot.y + plot.h));
        p.setPen(Qt::NoPen);
        p.setBrush(kBgChart);
        p.drawEllipse(QPointF(xh, yh), 4.2, 4.2);
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(xh, yh), 2.6, 2.6);
        QFont bold = p.font();
        bold.setPointSizeF(7.5);
        bold.setWeight(QFont::Bold);
        QFont small = p.font();
        small.setPointSizeF(6.8);
        small.setWeight(QFont::Normal);
        const double hz = zOf(hv, mean, stdDev);
        const QString valueText = numtext::asprintfPlusOnZero("%+.2f", hv);
        const QString zText = std::isfinite(hz) ? numtext::asprintfPlusOnZero("Z %+.2f\u03C3", hz)
                                                : QStringLiteral("Z ") + numtext::missing();
        const int W = std::max(QFontMetrics(bold).horizontalAdvance(valueText),
                               QFontMetrics(small).horizontalAdvance(zText));
        const double cw = W + 14;
        // The box stands 10 px right of the point and flips to the left when it would pass the
        // plot's edge: with the plot ending at 410, the point at 380 and a box 60 wide, 450 is too
        // far and the box starts at 310.
        double cx = xh + 10 + cw > plot.x + plot.w ? xh - 10 - cw : xh + 10;
        double cy = yh - 34;
        // Holds the box inside the plot; if it is wider than the plot, the left edge wins and the
        // text's beginning stays in view.
        cx = plot.x > cx ? plot.x : std::min(cx, plot.x + plot.w - cw);
        cy = plot.y > cy ? plot.y : std::min(cy, plot.y + plot.h - 28);
        p.setBrush(withAlpha(kBgInput, 242));
        p.setPen(QPen(kBorderStrong, 1));
        p.drawRoundedRect(QRectF(cx, cy, cw, 28), 3, 3);
        p.setFont(bold);
        p.setPen(kTextPrimary);
        p.drawText(QRectF(cx + 7, cy + 3, W + 2, 13), Qt::AlignLeft | Qt::AlignVCenter, valueText);
        p.setFont(small);
        p.setPen(std::fabs(hz) >= 2 ? kShort : kTextDimmed);
        p.drawText(QRectF(cx + 7, cy + 15, W + 2, 12), Qt::AlignLeft | Qt::AlignVCenter, zText);
    }
}

void SpreadCurveWidget::mouseMoveEvent(QMouseEvent* event) {
    int index = -1;
    const int n = int(values.size());
    if (n >= 2 && plotRect.width() > 0) {
        const double x = event->position().x();
        if (x >= plotRect.left() - 4 && x <= plotRect.right() + 4)
            index = std::clamp(int(std::round((x - plotRect.left()) / plotRect.width() * (n - 1))), 0, n - 1);
    }
    // Repaints only when another point is reached, since a move event comes for nearly every
    // pixel.
    if (index != hoverIndex) {
        hoverIndex = index;
        update();
    }
}

void SpreadCurveWidget::leaveEvent(QEvent*) {
    if (hoverIndex != -1) {
        hoverIndex = -1;
        update();
    }
}

SpreadChartWindow::SpreadChartWindow(EngineHandle* engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    // The # selectors match object names, so the names title, statKey, statVal and sep set below
    // must stay the same as here or those widgets lose their look.
    setStyleSheet(QStringLiteral(
        "QWidget { background:#0E1014; color:#D8DCE2; }QLabel#title { color:#E8ECF2; font-size:13pt; "
        "font-weight:700; }QLabel#statKey { color:#80868F; font-size:9.5pt; }QLabel#statVal { color:#E8ECF2; "
        "font-size:11pt; font-weight:600; }QFrame#sep { background:#26262e; max-height:1px; }QLineEdit, "
        "QDoubleSpinBox {   background:#1A1E25; border:1px solid #2A2F36;   padding:3px 6px; color:#D8DCE2; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Spread Chart"), this);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);
    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFrameShape(QFrame::HLine);
    layout->addWidget(sep);
    const auto key = [this](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("statKey"));
        return label;
    };
    const auto symbolEdit = [this](const QString& text) {
        auto* edit = new QLineEdit(text, this);
        edit->setMaxLength(8);
        edit->setFixedWidth(72);
        return edit;
    };
    auto* inputs = new QHBoxLayout;
    m_a = symbolEdit(QStringLiteral("ES"));
    m_b = symbolEdit(QStringLiteral("NQ"));
    m_ratio = new FigureSpinBox(this);
    m_ratio->setRange(0.0001, 1000);
    m_ratio->setDecimals(4);
    m_ratio->setSingleStep(0.01);
    m_ratio->setValue(1);
    inputs->addWidget(key(QStringLiteral("A:")));
    inputs->addWidget(m_a);
    inputs->addWidget(key(QStringLiteral("B:")));
    inputs->addWidget(m_b);
    inputs->addWidget(key(tr_("Ratio:")));
    inputs->addWidget(m_ratio);
    inputs->addStretch();
    layout->addLayout(inputs);
    auto* stats = new QHBoxLayout;
    stats->setSpacing(28);
    const char* kStatKeys[] = {"Spread", "Mean (\u03BC)", "StdDev (\u03C3)", "Z-Score"};
    for (int i = 0; i < 4; ++i) {
        auto* block = new QVBoxLayout;
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(2);
        block->addWidget(key(tr_(kStatKeys[i])));
        m_values[i] = new QLabel(QStringLiteral("\u2014"), this);
        m_values[i]->setObjectName(QStringLiteral("statVal"));
        block->addWidget(m_values[i]);
        stats->addLayout(block);
    }
    stats->addStretch();
    layout->addLayout(stats);
    m_curve = new SpreadCurveWidget(this);
    layout->addWidget(m_curve, 1);

    // The signals are connected only after the defaults are set and the labels and curve exist.
    // recompute uses all of these without a null check, and connecting earlier would let setValue
    // call it on a half-built window.
    connect(m_a, &QLineEdit::textChanged, this, &SpreadChartWindow::onInputsChanged);
    connect(m_b, &QLineEdit::textChanged, this, &SpreadChartWindow::onInputsChanged);
    connect(m_ratio, &QDoubleSpinBox::valueChanged, this, &SpreadChartWindow::onInputsChanged);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &SpreadChartWindow::onTick);
    m_timer->start(750);
    // Fills the figures at once rather than after the first 750 ms.
    recompute();
}

// A hidden window skips the reading of bars; the next tick after it is shown brings it up to date.
void SpreadChartWindow::onTick() {
    if (isVisible())
        recompute();
}

void SpreadChartWindow::onInputsChanged() { recompute(); }

// Reads both legs, computes the spread and hands it to the labels and the curve. Each early return
// leaves the previous figures and curve standing, as when a symbol is half typed and yields too
// few pairs.
void SpreadChartWindow::recompute() {
    if (!m_engine)
        return;
    // Normalised before the key is made, so "es " and "ES" ask for the same bars.
    const QString a = m_a->text().trimmed().toUpper();
    const QString b = m_b->text().trimmed().toUpper();
    if (a.isEmpty() || b.isEmpty())
        return;
    const std::vector<QuorvaneBar> barsA = readRecentBars(*m_engine, 8192, deskBarKey(a));
    const std::vector<QuorvaneBar> barsB = readRecentBars(*m_engine, 8192, deskBarKey(b));
    const std::optional<SpreadStats> s = spreadOf(barsA, barsB, m_ratio->value());
    if (!s)
        return;
    m_values[0]->setText(numtext::asprintfPlusOnZero("%+.2f", s->values.back()));
    m_values[1]->setText(numtext::asprintfPlusOnZero("%+.2f", s->mean));
    m_values[2]->setText(numtext::asprintf("%.3f", s->stdDev));
    m_values[3]->setText(numtext::asprintfPlusOnZero("%+.2f\u03C3", s->z));
    // A sheet set on the label itself takes precedence over the window's statVal rule, so size and
    // weight are given here along with the colour. The weight rises to 700 from one deviation on;
    // a NaN z stays at 600 in the dimmed colour.
    m_values[3]->setStyleSheet(QStringLiteral("color:%1;font-size:11pt;font-weight:%2;")
                                   .arg(spreadZColour(s->z).name())
                                   .arg(std::fabs(s->z) >= 1 ? 700 : 600));
    // The three members belong together, as the curve derives its scale, bands and z from them.
    // Painting is only scheduled by update(), so it runs after all three are set.
    m_curve->values = s->values;
    m_curve->mean = s->mean;
    m_curve->stdDev = s->stdDev;
    m_curve->update();
}

} // namespace quorvane
