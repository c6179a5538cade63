// The greeks slide window; see GreeksSlideWindow.h.
#include "analytics/GreeksSlideWindow.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "analytics/BookFollow.h"
#include "analytics/AnalyticsPaint.h"
#include "analytics/BookLegs.h"
#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "trading/panels/PositionsModel.h"

namespace quorvane {

using analyticspaint::withAlpha;

namespace {

// Taken from the portfolio code so that an index here and slideShock(i) speak of the same point.
// The painting spreads these points evenly from -10% to +10%.
constexpr int kSlideN = portfolio::kSlidePoints;

// Takes a fraction: 0.0325 gives "3.25", and the caller adds the percent sign.
QString percentText(double fraction) { return numtext::number(fraction * 100.0, 'f', 2); }

} // namespace

GreeksSlideWindow::GreeksSlideWindow(PositionsModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    setMinimumSize(640, 460);
    setAutoFillBackground(true);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Window, kBg);
    setPalette(pal);
    // Must come before the first recompute, which reads m_shock and writes to the labels made
    // here.
    buildUi();
    m_follow = new BookFollow(this, model, kPeriodMs, [this] { recompute(); });
    recompute();
}

void GreeksSlideWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);
    auto* title = new QLabel(this);
    title->setText(
        QStringLiteral("<b style=\"font-family:'Tahoma','Verdana','Segoe "
                       "UI','Arial',sans-serif;color:#FF6B35;font-size:12pt\">%1</b>  <span "
                       "style='color:#A0A5AA'>%2</span>")
            .arg(tr_("Greeks Slide").toHtmlEscaped(), tr_("portfolio P&L under ±10% spot shock").toHtmlEscaped()));
    root->addWidget(title);

    auto* shockRow = new QHBoxLayout;
    auto* shockLabel = new QLabel(QStringLiteral("View shock"), this);
    shockLabel->setStyleSheet(QStringLiteral("color:#A0A5AA;"));
    shockRow->addWidget(shockLabel);
    m_shock = new FigureSpinBox(this);
    m_shock->setRange(-10.0, 10.0);
    m_shock->setSuffix(QStringLiteral("%"));
    m_shock->setSingleStep(0.5);
    m_shock->setValue(0.0);
    m_shock->setFixedWidth(100);
    shockRow->addWidget(m_shock);
    shockRow->addStretch(1);
    root->addLayout(shockRow);
    // Connected after the value is set, so building this row cannot start a recompute while the
    // labels below do not exist yet. The slot ignores the new value and reads it from the box.
    connect(m_shock, &QDoubleSpinBox::valueChanged, this, &GreeksSlideWindow::recompute);

    auto* labels = new QHBoxLayout;
    labels->setSpacing(14);
    m_pnlAt = new QLabel(QStringLiteral("P&L at shock: —"), this);
    m_pnlAt->setStyleSheet(QStringLiteral("color:#FF6B35; font-weight:bold; font-size:14pt;"));
    m_maxGain = new QLabel(QStringLiteral("Max gain: —"), this);
    m_maxGain->setStyleSheet(QStringLiteral("color:%1;").arg(kLong.name()));
    m_maxLoss = new QLabel(QStringLiteral("Max loss: —"), this);
    m_maxLoss->setStyleSheet(QStringLiteral("color:%1;").arg(kShort.name()));
    m_breakeven = new QLabel(QStringLiteral("B/E: —"), this);
    m_breakeven->setStyleSheet(QStringLiteral("color:#C8CCD2;"));
    labels->addWidget(m_pnlAt);
    labels->addWidget(m_maxGain);
    labels->addWidget(m_maxLoss);
    labels->addWidget(m_breakeven);
    labels->addStretch(1);
    root->addLayout(labels);

    // An empty widget that reserves space below the labels. The chart is painted on the window
    // itself, in paintEvent, and shows through here.
    auto* room = new QWidget(this);
    room->setMinimumHeight(320);
    root->addWidget(room, 1);
}

void GreeksSlideWindow::rebuildBook() {
    m_legs.clear();
    if (!m_model)
        return;
    m_unknown.clear();
    for (const PositionLegSnapshot& s : m_model->legSnapshot()) {
        // A leg without quantity has no part in the slide and is not named as unknown either.
        if (s.qty == 0)
            continue;
        // A future of no known point value, or an option whose greeks could not be worked out, slides by
        // an unknown amount: left out and named.
        if (const QString name = leftOutName(s); !name.isEmpty()) {
            m_unknown.append(name);
            continue;
        }
        Leg leg;
        leg.label = legLabel(s);
        leg.isOption = s.isOption;
        leg.qty = s.qty;
        leg.delta = s.delta;
        leg.gamma = s.gamma;
        leg.underlying = s.underlying;
        leg.multiplier = s.multiplier;
        m_legs.append(leg);
    }
}

// Hands the slide functions only what they calculate with. The values are matched by position, so
// their order must follow the fields of SlideLeg; quantity, label and option flag stay behind.
std::vector<portfolio::SlideLeg> GreeksSlideWindow::slideLegs() const {
    std::vector<portfolio::SlideLeg> out;
    out.reserve(std::size_t(m_legs.size()));
    for (const Leg& l : m_legs)
        out.push_back({l.delta, l.gamma, l.underlying, l.multiplier});
    return out;
}

// An empty m_pnl is what tells paintEvent that there is no chart to draw. The legs are left alone,
// since recompute calls this right after reading them.
void GreeksSlideWindow::clearCurves() {
    m_pnl.clear();
    m_shocks.clear();
    m_delta.clear();
    m_gamma.clear();
    m_refSpot = 0.0;
    m_breakevens = {};
}

// Runs on a change of the book and on each move of the shock box, and starts from a fresh snapshot
// both times. The old curves go before the empty test, so an emptied book keeps none of them.
void GreeksSlideWindow::recompute() {
    rebuildBook();
    clearCurves();
    if (m_legs.isEmpty()) {
        // Sets the texts for an empty book first; the line below may then replace the main one,
        // which keeps the dimmed style. renderEmpty must therefore leave m_unknown as it is.
        renderEmpty();
        // Every leg left out is a book of unknown slide, never one awaiting positions.
        if (!m_unknown.isEmpty())
            m_pnlAt->setText(tr_("%1 (%2, left out)").arg(numtext::missing(), unknownLegsText(m_unknown)));
        return;
    }
    const std::vector<portfolio::SlideLeg> legs = slideLegs();
    m_refSpot = portfolio::slideReference(legs);
    // Taken once, outside the loop: the dollar gamma does not depend on the shock, so its series
    // is flat.
    const double g = portfolio::slideDollarGamma(legs);
    double lo = 0;
    double hi = 0;
    for (int i = 0; i < kSlideN; ++i) {
        const double s = portfolio::slideShock(i);
        const double v = portfolio::slidePnl(legs, s);
        m_shocks.append(s);
        m_pnl.append(v);
        m_delta.append(portfolio::slideDollarDelta(legs, s));
        m_gamma.append(g);
        // The first point seeds both bounds, so they come from the curve itself rather than from a
        // starting zero.
        lo = i == 0 ? v : std::min(lo, v);
        hi = i == 0 ? v : std::max(hi, v);
    }
    m_breakevens = portfolio::slideBreakevens(legs);

    const double chosen = m_shock->value();
    // The box holds percent and slidePnl takes a fraction: 2.5 becomes 0.025. The figure is worked
    // out at the exact shock, not read from the nearest point of the curve.
    const double at = portfolio::slidePnl(legs, chosen / 100.0);
    // A loss reads "-$100", the sign in front of the currency, as the range's maximum loss does.
    QString pnlAt = numtext::dollarsArg(tr_("P&L at %1%: $%2").arg(numtext::number(chosen, 'f', 1)),
                                        analyticspaint::wholeDollars(at));
    if (!m_unknown.isEmpty())
        pnlAt = tr_("%1 (%2, left out)").arg(pnlAt, unknownLegsText(m_unknown));
    m_pnlAt->setText(pnlAt);
    // A result of exactly 0 takes the gain colour, as it does in the chart.
    m_pnlAt->setStyleSheet(
        QStringLiteral("color:%1; font-weight:bold; font-size:14pt;").arg((at >= 0 ? kLong : kShort).name()));
    m_maxGain->setText(numtext::dollarsArg(tr_("Max gain in range: $%1"), analyticspaint::wholeDollars(hi)));
    m_maxLoss->setText(numtext::dollarsArg(tr_("Max loss in range: $%1"), analyticspaint::wholeDollars(lo)));

    // There are at most two roots, the lower one first, and each is a fraction of spot.
    QList<double> roots;
    if (m_breakevens.hasBelow)
        roots.append(m_breakevens.below);
    if (m_breakevens.hasAbove)
        roots.append(m_breakevens.above);
    if (roots.isEmpty()) {
        m_breakeven->setText(tr_("B/E: none in range"));
    } else if (m_refSpot > 0) {
        QStringList parts;
        // With a reference spot of 200 and a root of -0.03 the price is 200 × 0.97, shown as "B/E:
        // 194.00 (-3.00%)".
        for (double b : roots)
            parts.append(tr_("B/E: %1 (%2%)").arg(numtext::number(m_refSpot * (1 + b), 'f', 2), percentText(b)));
        m_breakeven->setText(parts.join(QStringLiteral("  ")));
    } else {
        // Without a reference spot there is no price to name, so only the percentage is given.
        QStringList parts;
        for (double b : roots)
            parts.append(tr_("B/E near %1%").arg(percentText(b)));
        m_breakeven->setText(parts.join(QStringLiteral("  ")));
    }
    update();
}

// paintEvent shows its placeholder only when both the curves and the legs are empty, so both are
// cleared here.
void GreeksSlideWindow::renderEmpty() {
    m_legs.clear();
    clearCurves();
    m_pnlAt->setText(tr_("NO LIVE FEED — awaiting positions"));
    m_pnlAt->setStyleSheet(QStringLiteral("color:#70747A; font-weight:bold; font-size:14pt;"));
    m_maxGain->setText(tr_("Max gain: —"));
    m_maxLoss->setText(tr_("Max loss: —"));
    m_breakeven->setText(QStringLiteral("B/E: —"));
    update();
}

// These read the labels back, so they return exactly what the window shows, including its
// translation.
QString GreeksSlideWindow::pnlText() const { return m_pnlAt->text(); }
QString GreeksSlideWindow::pnlStyle() const { return m_pnlAt->styleSheet(); }
QString GreeksSlideWindow::maxGainText() const { return m_maxGain->text(); }
QString GreeksSlideWindow::maxLossText() const { return m_maxLoss->text(); }
QString GreeksSlideWindow::breakevenText() const { return m_breakeven->text(); }

void GreeksSlideWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The 150 px above the chart belong to the title, the shock box and the figures; the 36 px
    // below hold the axis labels and the legend.
    const QRect chart = rect().adjusted(36, 150, -36, -36);
    // After the margins these limits leave a chart of at least 60 by 60 px: 132 - 72 and 246 -
    // 186.
    if (width() >= 132 && height() >= 246 && !m_pnl.isEmpty()) {
        const int left = chart.left();
        const int right = chart.right();
        const int top = chart.top();
        const int bottom = chart.bottom();
        const int w = right - left + 1;
        const int h = bottom - top + 1;
        p.fillRect(chart, kBgChart);
        p.setPen(QPen(kBorder, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(chart);

        double low = *std::min_element(m_pnl.begin(), m_pnl.end());
        double high = *std::max_element(m_pnl.begin(), m_pnl.end());
        // A curve that is flat would give a span of 0, and yOf divides by it.
        if (high - low < 1e-6)
            high = low + 1;
        // Leaves a tenth of the range free at each end: a curve from -100 to 300 is drawn on a
        // scale from -140 to 340.
        const double margin = 0.1 * (high - low);
        low -= margin;
        high += margin;
        const double span = high - low;
        const auto xAt = [&](int i) { return left + int(double(i) / double(kSlideN - 1) * w); };
        // Places a shock that need not fall on a curve point, such as a breakeven: 0.05 lies at
        // (0.05 + 0.1) / 0.2 = 0.75 of the width.
        const auto xOfShock = [&](double s) { return left + int((s + 0.1) / 0.2 * w); };
        // Counted up from the bottom, because screen y grows downwards while P&L should grow
        // upwards.
        const auto yOf = [&](double v) { return bottom - int((v - low) / span * h); };
        const int zeroY = yOf(0.0);

        // Two outlines, one for gains and one for losses, so that each side of the zero line gets
        // its own fill.
        QPainterPath gain;
        QPainterPath loss;
        gain.moveTo(xAt(0), zeroY);
        loss.moveTo(xAt(0), zeroY);
        // At each point one outline follows the curve while the other runs along the zero line.
        // Both thus advance together and stay closed against zero wherever the sign changes.
        for (int i = 0; i < kSlideN; ++i) {
            const QPointF pt(xAt(i), yOf(m_pnl[i]));
            const QPointF base(xAt(i), zeroY);
            (m_pnl[i] >= 0 ? gain : loss).lineTo(pt);
            (m_pnl[i] >= 0 ? loss : gain).lineTo(base);
        }
        gain.lineTo(xAt(kSlideN - 1), zeroY);
        loss.lineTo(xAt(kSlideN - 1), zeroY);
        gain.closeSubpath();
        loss.closeSubpath();
        p.fillPath(gain, withAlpha(kLong, 48));
        p.fillPath(loss, withAlpha(kShort, 48));

        // Each series is scaled to its own minimum and maximum, so it shows a shape only and
        // cannot be read against the P&L scale or the other series.
        const auto overlay = [&](const QList<double>& series, const QColor& colour) {
            if (series.size() != kSlideN)
                return;
            const double mn = *std::min_element(series.begin(), series.end());
            const double mx = *std::max_element(series.begin(), series.end());
            p.setPen(QPen(withAlpha(colour, 150), 1.2));
            QPointF prev;
            for (int i = 0; i < kSlideN; ++i) {
                // A flat series has no range to divide by and takes 0.5, which puts it at 0.12 +
                // 0.76 × 0.5 = 0.5 of the height. Other series run between 0.12 and 0.88.
                const double t = mx - mn > 1e-12 ? (series[i] - mn) / (mx - mn) : 0.5;
                const QPointF pt(xAt(i), bottom - int((0.12 + 0.76 * t) * h));
                if (i > 0)
                    p.drawLine(prev, pt);
                prev = pt;
            }
        };
        overlay(m_delta, kChart4);
        overlay(m_gamma, kChart5);

        p.setPen(QPen(kAccent, 1, Qt::DashLine));
        p.drawLine(left, zeroY, right, zeroY);

        for (int i = 0; i + 1 < kSlideN; ++i) {
            const double v0 = m_pnl[i];
            const double v1 = m_pnl[i + 1];
            const QPoint a(xAt(i), yOf(v0));
            const QPoint b(xAt(i + 1), yOf(v1));
            // Zero counts as a gain, so a segment is split only where one end is negative and the
            // other is not.
            if ((v0 >= 0) == (v1 >= 0)) {
                p.setPen(QPen(v0 >= 0 ? kLong : kShort, 2));
                p.drawLine(a, b);
            } else {
                // Finds the crossing by straight-line interpolation: from 30 to -10 it lies 30 /
                // 40 = 0.75 of the way along. The two ends differ in sign here, so the divisor
                // cannot be 0.
                const int xs = a.x() + int(v0 / (v0 - v1) * (b.x() - a.x()));
                p.setPen(QPen(v0 >= 0 ? kLong : kShort, 2));
                p.drawLine(a, QPoint(xs, zeroY));
                p.setPen(QPen(v1 >= 0 ? kLong : kShort, 2));
                p.drawLine(QPoint(xs, zeroY), b);
            }
        }

        // The breakevens are the book's own roots; its P&L at 0 % is 0 by construction and
        // marks nothing.
        p.setFont(uiFont(8, QFont::Normal));
        QList<double> roots;
        if (m_breakevens.hasBelow)
            roots.append(m_breakevens.below);
        if (m_breakevens.hasAbove)
            roots.append(m_breakevens.above);
        for (double b : roots) {
            // Placed by the shock itself and not by an index, since a root usually falls between
            // two curve points.
            const int x = xOfShock(b);
            p.setPen(QPen(kAccent, 1));
            p.setBrush(kAccent);
            p.drawEllipse(QPointF(x, zeroY), 3.0, 3.0);
            if (m_refSpot > 0) {
                p.setPen(kAccent);
                p.drawText(QPointF(x + 5, zeroY - 4), numtext::number((1 + b) * m_refSpot, 'f', 2));
            }
        }

        const int nowX = xAt(kSlideN / 2);
        p.setPen(QPen(kAccent, 1, Qt::DotLine));
        p.drawLine(nowX, top, nowX, bottom);

        if (m_refSpot > 0) {
            QFont bold = uiFont(8, QFont::Bold);
            p.setFont(bold);
            const QString text = numtext::number(m_refSpot, 'f', 2);
            const int tw = QFontMetrics(bold).horizontalAdvance(text) + 8;
            int tx = nowX - tw / 2;
            // The tag is kept inside the chart. std::clamp requires its upper bound not to be
            // below the lower one, so the inner max covers a tag wider than the chart.
            tx = std::clamp(tx, left, std::max(left, right - tw));
            const QRect tag(tx, top + 2, tw, 14);
            p.fillRect(tag, kAccent);
            p.setPen(kBg);
            p.drawText(tag, Qt::AlignCenter, text);
        }

        // The marker sits on the nearest curve point: a shock of 5% is 0.75 of the way through the
        // indices, rounded. The label above the chart uses the exact shock, so the two can differ
        // slightly.
        const int shockIdx = int(std::round((m_shock->value() / 100.0 + 0.1) / 0.2 * (kSlideN - 1)));
        if (shockIdx >= 0 && shockIdx < kSlideN) {
            p.setPen(QPen(kTextPrimary, 1));
            p.setBrush(kTextPrimary);
            p.drawEllipse(QPointF(xAt(shockIdx), yOf(m_pnl[shockIdx])), 4.0, 4.0);
        }

        p.setFont(uiFont(8, QFont::Normal));
        p.setPen(kTextDimmed);
        p.drawText(QPointF(left + 4, top + 14), tr_("portfolio P&L vs underlying"));
        if (m_refSpot > 0) {
            // The chart's edges are the ends of the slide: with a reference spot of 200 they read
            // 180.00 and 220.00.
            p.drawText(QPointF(left + 4, bottom + 14), numtext::number(m_refSpot * 0.9, 'f', 2));
            p.drawText(QPointF(right - 52, bottom + 14), numtext::number(m_refSpot * 1.1, 'f', 2));
        } else {
            p.drawText(QPointF(left + 4, bottom + 14), QStringLiteral("-10%"));
            p.drawText(QPointF(right - 26, bottom + 14), QStringLiteral("+10%"));
        }
        // Lies in the bottom margin, below the axis labels, whose baseline is 14 px under the
        // chart.
        dense::legendFooter(
            p, QRect(QPoint(left, height() - 16), QPoint(right, height() - 2)), tr_("now / break-even / zero in amber"),
            {{tr_("Gain"), kLong}, {tr_("Loss"), kShort}, {tr_("Delta"), kChart4}, {tr_("Gamma"), kChart5}});
    } else if (width() >= 132 && height() >= 226 && m_legs.isEmpty()) {
        p.setFont(uiFont(10, QFont::Normal));
        p.setPen(kTextDimmed);
        p.drawText(chart, Qt::AlignCenter, tr_("NO LIVE FEED — awaiting positions"));
    }
}

} // namespace quorvane
