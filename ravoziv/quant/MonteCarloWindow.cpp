// The Monte Carlo window; see MonteCarloWindow.h.
#include "quant/MonteCarloWindow.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "core/FigureSpinBox.h"
#include "core/WrapRowLayout.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "market/PriceSpan.h"
#include "market/PriceText.h"
#include "quant/QuantStrip.h"
#include "render/TextPlace.h"
#include "render/WholePixels.h"
#include "render/dense.h"
#include "ui/graph.h"

namespace quorvane {

namespace {

QColor mcAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QList<double> mcList(const std::vector<double>& v) { return QList<double>(v.begin(), v.end()); }

// The simulator prices no named symbol: its prices are written as any price at their level is,
// a cent from 1 up and a coin's own four digits far under it (0.000000001500).
PriceRule mcPriceRule(double level) { return priceRuleForSymbol(QString(), level); }

// The finest price the SPOT and BARRIER fields take: its four digits still fit the finest
// decimals a price is written with.
constexpr double kMcFinestPrice = 1e-12;

// A SPOT or BARRIER field: typed to the finest decimals, shown in the digits its own price is
// written with, and stepped by its last shown digit below 1 (a whole point from 1 up).
class McPriceBox : public FigureSpinBox {
public:
    explicit McPriceBox(QWidget* parent) : FigureSpinBox(parent) {
        setDecimals(15);
        connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            fitStep(v);
            updateGeometry();
        });
    }
    QString textFromValue(double value) const override { return priceStrByRule(value, mcPriceRule(value)); }
    // As wide as the price it holds needs, and the largest one it takes: the base box makes room
    // for its finest price (17 characters) whatever it holds, and a share's strip overflowed.
    QSize sizeHint() const override { return narrowed(FigureSpinBox::sizeHint()); }
    QSize minimumSizeHint() const override { return narrowed(FigureSpinBox::minimumSizeHint()); }
    QSize narrowed(QSize hint) const {
        const QFontMetrics fm(font());
        const int finest = fm.horizontalAdvance(textFromValue(minimum()));
        const int needed = std::max(fm.horizontalAdvance(textFromValue(maximum())), fm.horizontalAdvance(text()));
        hint.rwidth() -= std::max(0, finest - needed);
        return hint;
    }
    void fitStep(double value) {
        const PriceRule rule = mcPriceRule(value);
        setSingleStep(std::abs(value) < 1 ? rule.tick : 1.0);
    }
};

} // namespace

MonteCarloWindow::MonteCarloWindow(QWidget* parent)
    : PerfPanel(parent), m_rng(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())) {
    setMinimumSize(640, 480);
    quantstrip::fillBackground(this);
    setMouseTracking(true);
    buildUi();
    m_slot.wire(this, [this](const std::shared_ptr<Simulated>& r) { onSimulated(r); });
    // The opening fan is the controls' defaults (200 paths of 30 days, well under a millisecond):
    // simulated here, so the window opens with it drawn.
    simulate();
}

void MonteCarloWindow::buildUi() {
    // Six fields and the button need about 800 px in one row: at the window's own 640 and in a side
    // column they wrap into rows, where one row cut the button and squeezed the fields' figures.
    WrapRowLayout* row = quantstrip::addWrappingSimulatorStrip(this);
    m_strip = row->parentWidget();
    m_strip->installEventFilter(this);
    QWidget* strip = m_strip;
    const auto dspin = [&](const QString& label, double lo, double hi, double value) {
        auto* s = new FigureSpinBox(strip);
        s->setDecimals(2);
        s->setRange(lo, hi);
        s->setValue(value);
        row->addLabelledField(label, s);
        return s;
    };
    const auto ispin = [&](const QString& label, int lo, int hi, int value) {
        auto* s = new CountSpinBox(strip);
        s->setRange(lo, hi);
        s->setValue(value);
        row->addLabelledField(label, s);
        return s;
    };
    // A coin trades far under a cent (0.0000000015): its spot and barrier take its own digits.
    const auto price = [&](const QString& label, double value) {
        auto* s = new McPriceBox(strip);
        s->setRange(kMcFinestPrice, 1000000);
        s->setValue(value);
        s->fitStep(value);
        row->addLabelledField(label, s);
        return s;
    };
    m_spot = price(tr_("SPOT"), 100);
    m_mu = dspin(tr_("MU%"), -50, 50, 8);
    m_sigma = dspin(tr_("SIGMA%"), 0.1, 200, 25);
    m_days = ispin(tr_("DAYS"), 1, 365, 30);
    m_paths = ispin(tr_("PATHS"), 10, 5000, 200);
    m_barrier = price(tr_("BARRIER"), 110);
    auto* resim = new QPushButton(QStringLiteral("RE-SIM"), strip);
    resim->setFixedHeight(20);
    connect(resim, &QPushButton::clicked, this, &MonteCarloWindow::onResimulate);
    row->addWidget(resim);
}

// The painting starts under the strip, whose height changes as its fields wrap.
bool MonteCarloWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && event->type() == QEvent::Resize)
        markContentDirty();
    return PerfPanel::eventFilter(watched, event);
}

int MonteCarloWindow::stripHeight() const { return m_strip ? m_strip->height() : quantstrip::kStripHeight; }

gbm::Params MonteCarloWindow::params() const {
    gbm::Params p;
    p.spot = m_spot->value();
    p.mu = m_mu->value() / 100.0;
    p.sigma = m_sigma->value() / 100.0;
    p.days = m_days->value();
    p.paths = m_paths->value();
    p.barrier = m_barrier->value();
    return p;
}

void MonteCarloWindow::simulate() {
    m_fan = gbm::simulate(params(), m_rng);
    ++m_fanNumber;
}

void MonteCarloWindow::drawPathsInto(QPainter& p, const QRectF& plotRect, double lo, double hi,
                                     const QPointF& shift) const {
    graph::Plot plot;
    plot.x = plotRect.x() - shift.x();
    plot.y = plotRect.y() - shift.y();
    plot.w = plotRect.width();
    plot.h = plotRect.height();
    plot.lo = lo;
    plot.hi = hi;
    const std::size_t N = m_fan.paths.front().size();
    p.setPen(QPen(mcAlpha(kLong, 14), 1));
    p.setBrush(Qt::NoBrush);
    QPolygonF line;
    for (const std::vector<double>& path : m_fan.paths) {
        line.clear();
        for (std::size_t i = 0; i < path.size(); ++i)
            line << QPointF(plot.x + plot.w * double(i) / double(std::max<std::size_t>(N - 1, 1)), plot.pixelOf(path[i]));
        p.drawPolyline(line);
    }
}

void MonteCarloWindow::paintPaths(QPainter& p, const QRectF& plot, double lo, double hi) {
    const QTransform& t = p.deviceTransform();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The kept image is drawn one to one: at the device's ratio, over the plot's whole pixels.
    const bool whole = t.m11() == dpr && t.m22() == dpr && mapsToWholePixels(t, plot);
    if (!whole) {
        p.save();
        p.setClipRect(plot);
        drawPathsInto(p, plot, lo, hi, {});
        p.restore();
        return;
    }
    PathLayer& l = m_pathLayer;
    const QRgb colour = kLong.rgba();
    const int hints = int(p.renderHints());
    if (l.image.isNull() || l.fan != m_fanNumber || l.plot != plot || l.lo != lo || l.hi != hi || l.dpr != dpr ||
        l.colour != colour || l.hints != hints) {
        l.image = QImage(QSize(int(std::round(plot.width() * dpr)), int(std::round(plot.height() * dpr))),
                         QImage::Format_ARGB32_Premultiplied);
        l.image.setDevicePixelRatio(dpr);
        l.image.fill(Qt::transparent);
        QPainter layer(&l.image);
        layer.setRenderHints(p.renderHints());
        // Clipped to itself, as the paths were clipped to the plot when drawn direct: without a
        // clip the raster engine strokes each thin line the slow way, at half the speed.
        layer.setClipRect(QRectF(QPointF(0, 0), plot.size()));
        drawPathsInto(layer, plot, lo, hi, plot.topLeft());
        layer.end();
        l.fan = m_fanNumber;
        l.plot = plot;
        l.lo = lo;
        l.hi = hi;
        l.dpr = dpr;
        l.colour = colour;
        l.hints = hints;
    }
    p.drawImage(plot.topLeft(), l.image);
}

void MonteCarloWindow::onResimulate() {
    const gbm::Params prm = params();
    // The job starts from the stream as the last shown fan left it and hands back where it ended,
    // so a fan that is shown continues it; one overtaken by a later click (or the window's close)
    // stops at its next path and is never shown.
    m_slot.submitStoppable([prm, rng = m_rng](const std::function<bool()>& overtaken) {
        Simulated out{{}, rng};
        out.fan = gbm::simulate(prm, out.rng, overtaken);
        return out;
    });
}

void MonteCarloWindow::onSimulated(const std::shared_ptr<Simulated>& result) {
    // A stopped job has no fan; only an overtaken one stops, and its result is not handed on.
    if (result->fan.paths.empty())
        return;
    m_fan = std::move(result->fan);
    m_rng = result->rng;
    ++m_fanNumber;
    markContentDirty();
    emit simulated();
}

int MonteCarloWindow::hoverDayAt(int x) const {
    const int n = m_fan.paths.empty() ? 0 : int(m_fan.paths.front().size());
    if (n < 2)
        return -1;
    const int W = width() - 1;
    const int L = std::min(int(std::floor((W - 45) * 0.3)), 80);
    const int R = W - L - 10;
    if (x < 35 || x > R + 4 || R < 40)
        return -1;
    const double t = std::clamp(double(x - 39) / double(R - 39), 0.0, 1.0);
    return std::clamp(int(std::round(t * (n - 1))), 0, n - 1);
}

void MonteCarloWindow::setHoverDay(int day) {
    if (day == m_hoverDay)
        return;
    m_hoverDay = day;
    markContentDirty();
}

void MonteCarloWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_fan.paths.empty() && m_fan.paths.front().size() >= 2)
        setHoverDay(hoverDayAt(int(event->position().x())));
    PerfPanel::mouseMoveEvent(event);
}

void MonteCarloWindow::leaveEvent(QEvent* event) {
    setHoverDay(-1);
    PerfPanel::leaveEvent(event);
}

void MonteCarloWindow::paintContent(QPainter& p, const QRect& rect) {
    quantstrip::beginPaint(p, rect, kBgCard);
    const int width = rect.width();
    const int height = rect.height();
    const bool have = !m_fan.paths.empty();
    const int pathCount = int(m_fan.paths.size());
    QString status = QStringLiteral("—");
    QColor statusColour = kTextMuted;
    QList<dense::HeaderField> fields;
    const double spot = m_spot->value();
    const double barrier = m_barrier->value();
    // Every price of the fan in the digits of the spot's level, so a coin's P10 and P90 do not read
    // alike as "$0.00".
    const PriceRule rule = mcPriceRule(spot);
    const auto dollars = [&](double v) { return numtext::dollars(priceStrByRule(v, rule)); };
    if (have) {
        const double last50 = m_fan.p50.back();
        const QString word = last50 > spot ? tr_("DRIFT UP") : last50 < spot ? tr_("DRIFT DOWN") : tr_("FLAT");
        statusColour = last50 > spot ? kLong : last50 < spot ? kShort : kTextPrimary;
        status = trCount("%1 · %2 PATH", "%1 · %2 PATHS", pathCount).arg(word).arg(pathCount);
        fields << dense::HeaderField{QStringLiteral("P90"), dollars(m_fan.p90.back()), kLong}
               << dense::HeaderField{QStringLiteral("P50"), dollars(last50), kAccentMag}
               << dense::HeaderField{QStringLiteral("P10"), dollars(m_fan.p10.back()), kShort}
               << dense::HeaderField{tr_("P(TOUCH)"),
                                     QStringLiteral("%1%").arg(numtext::number(m_fan.touch * 100.0, 'f', 1)), kShort};
    }
    const int stripH = stripHeight();
    p.save();
    p.translate(0, stripH);
    const int H = dense::securityHeader(p, width, tr_("Monte Carlo"), QString(), fields, status, statusColour);
    p.restore();
    if (!have) {
        dense::honestEmpty(p, QRect(QPoint(0, H + stripH), rect.bottomRight()),
                           tr_("Set parameters to simulate forecast paths…"));
        return;
    }
    const QRect area(QPoint(36, H + stripH + 4), QPoint(width - 11, height - 19));
    const auto footer = [&] {
        dense::legendFooter(
            p, rect,
            trCountArg("geometric Brownian motion fan — %1 path · empirical ±σ percentile cone",
                       "geometric Brownian motion fan — %1 paths · empirical ±σ percentile cone", pathCount),
            {{tr_("P90 up"), kLong}, {tr_("median"), kAccentMag}, {tr_("P10 / barrier"), kShort}}, true);
    };
    if (width < 106 || area.height() < 60) {
        footer();
        return;
    }
    p.fillRect(area, kBgChart);
    p.save();
    p.setPen(QPen(kBorder, 1));
    p.drawRect(area);
    p.restore();

    double lo = 1e9, hi = -1e9;
    for (const std::vector<double>* s : {&m_fan.p10, &m_fan.p90})
        for (double v : *s) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    lo = std::min({lo, barrier, spot});
    hi = std::max({hi, barrier, spot});
    if (flatPriceSpan(lo, hi))
        hi = lo + 1;
    const double step = dense::niceNum(dense::niceNum(hi - lo, false) * 0.25, true);
    hi = step * std::ceil(hi / step);
    lo = step * std::floor(lo / step);

    QFont labelFont = p.font();
    labelFont.setPointSizeF(8.5);
    labelFont.setBold(true);
    const int t = std::min(QFontMetrics(labelFont).horizontalAdvance(dollars(hi)), int(area.width() * 0.34));
    const int labelColumn = std::max(t, 43) + 13;
    graph::Plot plot;
    plot.x = area.left() + 3;
    plot.y = area.top() + 4;
    plot.w = area.width() - labelColumn - 3;
    plot.h = area.height() - 20;
    plot.lo = lo;
    plot.hi = hi;
    const QList<double> ticks = graph::drawGrid(p, plot, 0);
    const std::size_t N = m_fan.paths.front().size();
    const auto xAt = [&](std::size_t i) {
        return plot.x + plot.w * double(i) / double(std::max<std::size_t>(N - 1, 1));
    };
    const QRectF plotRect(plot.x, plot.y, plot.w, plot.h);

    paintPaths(p, plotRect, lo, hi);
    p.save();
    p.setClipRect(plotRect);
    const auto band = [&](const std::vector<double>& upper, const std::vector<double>& lower, int alpha) {
        QPainterPath path;
        for (std::size_t i = 0; i < N; ++i)
            i == 0 ? path.moveTo(xAt(i), plot.pixelOf(upper[i])) : path.lineTo(xAt(i), plot.pixelOf(upper[i]));
        for (std::size_t i = N; i-- > 0;)
            path.lineTo(xAt(i), plot.pixelOf(lower[i]));
        path.closeSubpath();
        p.fillPath(path, mcAlpha(kSpark, alpha));
    };
    band(m_fan.p90, m_fan.p10, 18);
    band(m_fan.p84, m_fan.p16, 32);
    graph::drawSeries(p, plot, mcList(m_fan.p90), mcAlpha(kSpark, 102), graph::Series::Line, 1.1);
    graph::drawSeries(p, plot, mcList(m_fan.p10), mcAlpha(kSpark, 102), graph::Series::Line, 1.1);
    graph::drawSeries(p, plot, mcList(m_fan.p84), mcAlpha(kSpark, 204), graph::Series::Line, 1.1);
    graph::drawSeries(p, plot, mcList(m_fan.p16), mcAlpha(kSpark, 204), graph::Series::Line, 1.1);
    graph::drawSeries(p, plot, mcList(m_fan.p50), kAccentMag, graph::Series::Line, 1.6);
    p.restore();

    QFont small = p.font();
    small.setPointSizeF(6.8);
    small.setBold(false);
    p.save();
    if (barrier >= lo && barrier <= hi) {
        const double by = plot.pixelOf(barrier);
        QPen dash(kShort, 1);
        dash.setDashPattern({4, 4});
        p.setPen(dash);
        p.drawLine(QPointF(plot.x, by), QPointF(plot.x + plot.w, by));
        p.setFont(small);
        p.setPen(kShort);
        // On its level at the fan's start, where the paths leave it room on either desk: time
        // runs left to right in every language.
        const TextPlaceScope onLevel(p, TextPlaceKind::Axis);
        p.drawText(QRectF(plot.x + 4, by - 12, 140, 11), Qt::AlignLeft | Qt::AlignVCenter,
                   tr_("barrier %1").arg(priceStrByRule(barrier, rule)));
    }
    QPen spotPen(mcAlpha(kSpark, 192), 1.2);
    spotPen.setDashPattern({2, 3});
    p.setPen(spotPen);
    p.drawLine(QPointF(plot.x, plot.y), QPointF(plot.x, plot.y + plot.h));
    p.setPen(Qt::NoPen);
    const auto disc = [&](double x, double y, double d, const QColor& c) {
        p.setBrush(c);
        p.drawEllipse(QPointF(x, y), d / 2, d / 2);
    };
    disc(plot.x, plot.pixelOf(spot), 7.2, kBgChart);
    disc(plot.x, plot.pixelOf(spot), 4.4, kSpark);
    p.setFont(small);
    p.setPen(mcAlpha(kSpark, 204));
    p.drawText(QRectF(plot.x + 4, plot.y + 1, plot.w - 6, 11), Qt::AlignLeft | Qt::AlignVCenter,
               trCount("MONTE-CARLO · %1 path · %2d", "MONTE-CARLO · %1 paths · %2d", pathCount)
                   .arg(pathCount)
                   .arg(m_days->value()));
    p.restore();
    graph::drawSpine(p, plot);

    struct Pill {
        double y;
        QColor colour;
        QString text;
        QRect box = {};
    };
    QList<Pill> pills{{plot.pixelOf(m_fan.p90.back()), kLong, dollars(m_fan.p90.back())},
                      {plot.pixelOf(m_fan.p50.back()), kAccentMag, dollars(m_fan.p50.back())},
                      {plot.pixelOf(m_fan.p10.back()), kShort, dollars(m_fan.p10.back())}};
    const double right = plot.x + plot.w;
    p.save();
    p.setPen(Qt::NoPen);
    for (const Pill& pill : pills) {
        disc(right, pill.y, 6.8, kBgChart);
        disc(right, pill.y, 4.0, pill.colour);
    }
    p.restore();
    std::sort(pills.begin(), pills.end(), [](const Pill& a, const Pill& b) { return a.y < b.y; });
    const double top = plot.y + 9, bottom = plot.y + plot.h - 9;
    double previous = -1e9;
    QList<QRectF> pillBoxes;
    for (Pill& pill : pills) {
        double y = std::clamp(pill.y, top, std::max(top, bottom));
        if (y < previous + 18)
            y = previous + 18;
        y = std::min(y, bottom);
        previous = y;
        pill.box = QRect(int(right) + 2, int(y) - 9, labelColumn - 2, 18);
        pillBoxes.append(QRectF(pill.box));
    }
    // A value label the pills are laid over gives way to them, or its figures would peek out
    // above or below a pill ("90" over "$89.32").
    // Whole figures while the grid steps by whole points; a finer grid writes its own step's
    // digits, or every label of a coin's fan read "0".
    const double gridStep = ticks.size() >= 2 ? std::abs(ticks[1] - ticks[0]) : step;
    const int valueDecimals = gridStep >= 1 ? 0 : decimalsForTick(gridStep);
    graph::drawValueLabels(p, plot, graph::valuesClearOf(plot, ticks, valueDecimals, pillBoxes), valueDecimals);
    {
        // The pills stand at their values beside the fan's end, the days under its start and end.
        const TextPlaceScope onAxis(p, TextPlaceKind::Axis);
        for (const Pill& pill : pills)
            dense::endLabelPill(p, pill.box, pill.colour, pill.text);
    }

    {
        const TextPlaceScope onTime(p, TextPlaceKind::Axis);
        p.save();
        QFont dayFont = p.font();
        dayFont.setPointSizeF(7);
        dayFont.setBold(false);
        p.setFont(dayFont);
        p.setPen(kTextDimmed);
        const double below = plot.y + plot.h + 2;
        p.drawText(QRectF(plot.x, below, 60, 12), Qt::AlignLeft | Qt::AlignVCenter, tr_("day 0"));
        p.drawText(QRectF(right - 60, below, 60, 12), Qt::AlignRight | Qt::AlignVCenter,
                   tr_("day %1").arg(m_days->value()));
        p.restore();
    }

    if (m_hoverDay >= 0 && std::size_t(m_hoverDay) < N) {
        const std::size_t d = std::size_t(m_hoverDay);
        const double x = xAt(d);
        p.save();
        p.setPen(QPen(mcAlpha(kAccentMag, 136), 1, Qt::DashLine));
        p.drawLine(QPointF(x, plot.y), QPointF(x, plot.y + plot.h));
        p.setPen(Qt::NoPen);
        const std::pair<double, QColor> marks[] = {
            {m_fan.p90[d], kLong}, {m_fan.p50[d], kAccentMag}, {m_fan.p10[d], kShort}};
        for (const auto& [v, c] : marks) {
            disc(x, plot.pixelOf(v), 6.8, kBgChart);
            disc(x, plot.pixelOf(v), 3.8, c);
        }
        const QString rows[] = {QStringLiteral("P90  %1").arg(dollars(m_fan.p90[d])),
                                QStringLiteral("P50  %1").arg(dollars(m_fan.p50[d])),
                                QStringLiteral("P10  %1").arg(dollars(m_fan.p10[d]))};
        const QString caption = tr_("day %1").arg(m_hoverDay);
        QFont cardFont = p.font();
        cardFont.setPointSizeF(7.5);
        cardFont.setBold(true);
        const QFontMetrics fm(cardFont);
        int widest = fm.horizontalAdvance(caption);
        for (const QString& r : rows)
            widest = std::max(widest, fm.horizontalAdvance(r));
        const int cw = widest + 14;
        const int ch = 13 * 3 + 17;
        double left = x + 10;
        if (left + cw > right)
            left = x - 10 - cw;
        left = std::max(std::min(left, right - cw), plot.x);
        double cardTop = plot.y + 14;
        if (cardTop + ch > plot.y + plot.h)
            cardTop = plot.y + plot.h - ch;
        p.setPen(QPen(kBorderStrong, 1));
        p.setBrush(mcAlpha(kBgInput, 242));
        p.drawRoundedRect(QRectF(left, cardTop, cw, ch), 3, 3);
        p.setFont(cardFont);
        const QColor colours[] = {kLong, kAccentMag, kShort};
        for (int i = 0; i < 3; ++i) {
            p.setPen(colours[i]);
            p.drawText(QRectF(left + 7, cardTop + 3 + 13 * i, widest + 2, 13), Qt::AlignLeft | Qt::AlignVCenter,
                       rows[i]);
        }
        p.setFont(small);
        p.setPen(kTextDimmed);
        p.drawText(QRectF(left + 7, cardTop + 3 + 39, widest + 2, 12), Qt::AlignLeft | Qt::AlignVCenter, caption);
        p.restore();
    }
    footer();
}

} // namespace quorvane
