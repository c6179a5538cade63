// The option payoff window; see OptionsPayoffWindow.h.
#include "analytics/OptionsPayoffWindow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "analytics/AnalyticsPaint.h"
#include "core/FigureSpinBox.h"
#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "shell/TabularNumericDelegate.h"
#include "ui/graph.h"
#include "core/ShownWords.h"

namespace quorvane {

using analyticspaint::wholeDollars;
using analyticspaint::withAlpha;

namespace {

// Counts intervals, not points: the loops below run from 0 to kPayoffSteps inclusive and so take
// one more sample than this.
constexpr int kPayoffSteps = portfolio::kPayoffGridSteps;

// A kind without a case of its own shows as "?", so its row still appears in the table.
QString kindText(int kind) {
    switch (kind) {
    case portfolio::LongCall:
        return tr_("Long Call");
    case portfolio::ShortCall:
        return tr_("Short Call");
    case portfolio::LongPut:
        return tr_("Long Put");
    case portfolio::ShortPut:
        return tr_("Short Put");
    case portfolio::LongStock:
        return tr_("Long Stock");
    default:
        return QStringLiteral("?");
    }
}

} // namespace

// The order matters: buildUi creates the table and labels that the other two calls write into, and
// refreshSummary reads the legs and decimals that rebuildLegsForPreset has just set. The inputs
// send no signal for their starting values, so the first preset is filled in here by hand.
OptionsPayoffWindow::OptionsPayoffWindow(QWidget* parent) : QWidget(parent) {
    setMinimumSize(640, 480);
    setAutoFillBackground(true);
    // Without tracking, Qt reports moves only while a button is held, and the hover readout would
    // not follow a bare pointer.
    setMouseTracking(true);
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Window, kBg);
    setPalette(pal);
    buildUi();
    rebuildLegsForPreset(LongCall);
    refreshSummary();
}

void OptionsPayoffWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(this);
    // The title is rich text, so the translated words are escaped: a "<" or "&" in a translation
    // would otherwise be read as markup.
    title->setText(QStringLiteral("<b style=\"font-family:'Tahoma','Verdana','Segoe "
                                  "UI','Arial',sans-serif;color:%1;font-size:12pt\">%2</b>")
                       .arg(kAccent.name(), tr_("Options Payoff").toHtmlEscaped()));
    top->addWidget(title);
    top->addStretch(1);
    auto* spotLabel = new QLabel(tr_("Spot"), this);
    spotLabel->setStyleSheet(QStringLiteral("color:%1;").arg(kTextMuted.name()));
    top->addWidget(spotLabel);
    m_spotBox = new FigureSpinBox(this);
    // The lower bound is the smallest amount two decimals can show, which keeps a typed spot above
    // zero.
    m_spotBox->setRange(0.01, 1000000.0);
    m_spotBox->setDecimals(2);
    // Must equal the starting value of m_spot, because valueChanged is not connected yet and
    // nothing would carry a different figure over.
    m_spotBox->setValue(100.0);
    m_spotBox->setFixedWidth(90);
    top->addWidget(m_spotBox);
    m_preset = new QComboBox(this);
    // The row index is handed to presetLegs as the preset number, so these entries must stay in
    // the order of the Preset enum. Inserting one in the middle would give every later name the
    // legs of another strategy.
    addWordChoice(m_preset, "Long Call");
    addWordChoice(m_preset, "Bull Call Spread");
    addWordChoice(m_preset, "Iron Condor");
    addWordChoice(m_preset, "Butterfly");
    addWordChoice(m_preset, "Straddle");
    addWordChoice(m_preset, "Strangle");
    addWordChoice(m_preset, "Covered Call");
    top->addWidget(m_preset);
    root->addLayout(top);
    // Connected only after the starting values are in. Had the slots run during the set-up above,
    // they would have written to m_table, which is still null at this point.
    connect(m_spotBox, &QDoubleSpinBox::valueChanged, this, &OptionsPayoffWindow::onSpotChanged);
    connect(m_preset, &QComboBox::currentIndexChanged, this, &OptionsPayoffWindow::onPresetChanged);

    m_table = new QTableWidget(0, 4, this);
    setWordHeaders(m_table, {"Kind", "Strike", "Premium", "Qty"});
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMaximumHeight(140);
    // The table only displays the legs; a typed change would not reach m_legs or the diagram.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a column delegate, so each is given the table as its
    // parent and is deleted with it.
    m_table->setItemDelegateForColumn(1, new TabularNumericDelegate(2, m_table));
    m_table->setItemDelegateForColumn(2, new TabularNumericDelegate(2, m_table));
    m_table->setItemDelegateForColumn(3, new TabularNumericDelegate(0, m_table));
    root->addWidget(m_table);

    auto* summary = new QHBoxLayout;
    // Room between the three figures, so "unlimited" does not run into the loss beside it.
    summary->setSpacing(16);
    const QString style = QStringLiteral("color:%1; font-weight:bold;");
    m_maxProfit = new QLabel(tr_("Max Profit: —"), this);
    m_maxProfit->setStyleSheet(style.arg(kLong.name()));
    m_maxLoss = new QLabel(tr_("Max Loss: —"), this);
    m_maxLoss->setStyleSheet(style.arg(kShort.name()));
    m_breakevens = new QLabel(tr_("B/E: —"), this);
    m_breakevens->setStyleSheet(style.arg(kAccent.name()));
    summary->addWidget(m_maxProfit);
    summary->addWidget(m_maxLoss);
    summary->addWidget(m_breakevens);
    summary->addStretch(1);
    root->addLayout(summary);

    // The diagram is painted by the window itself under this room.
    auto* room = new QWidget(this);
    room->setMinimumHeight(280);
    // Mouse moves over the room go to the window beneath, whose mouseMoveEvent places the hover
    // line.
    room->setAttribute(Qt::WA_TransparentForMouseEvents);
    root->addWidget(room, 1);
}

// The curve, the diagram's breakevens and the hover readout all take their values from here, so
// they agree on the same legs.
double OptionsPayoffWindow::payoffAt(double price) const { return portfolio::payoffAt(m_legs, price); }

// The spot is stored first because the strikes are derived from it. The closing update is needed
// as the diagram belongs to no child widget that would repaint itself.
void OptionsPayoffWindow::onSpotChanged(double price) {
    m_spot = price;
    rebuildLegsForPreset(m_preset->currentIndex());
    refreshSummary();
    update();
}

void OptionsPayoffWindow::onPresetChanged(int index) {
    rebuildLegsForPreset(index);
    refreshSummary();
    update();
}

// Replaces the legs and the decimals together and refills the table. It leaves the summary labels
// and the diagram alone, so callers follow it with refreshSummary and, once the window is in use,
// update.
void OptionsPayoffWindow::rebuildLegsForPreset(int preset) {
    m_legs = portfolio::presetLegs(preset, m_spot);
    m_grid = portfolio::strikeGrid(m_spot);
    m_table->setRowCount(int(m_legs.size()));
    for (int r = 0; r < int(m_legs.size()); ++r) {
        const Leg& leg = m_legs[std::size_t(r)];
        const bool stock = leg.kind == portfolio::LongStock;
        // A stock leg's quantity is held in contract-sized lots and shown in shares, hence the
        // multiplication; option legs show their plain count.
        const QString qty =
            stock ? trCountArg("%1 sh", "%1 sh", leg.qty * int(portfolio::kSharesPerContract)) : QString::number(leg.qty);
        // A spot of cents has strikes and premiums of hundredths of a cent: at two decimals every
        // strike of a spot of 0.01 would read 0.01.
        const QString cells[] = {kindText(leg.kind), numtext::number(leg.strike, 'f', m_grid.strikeDecimals),
                                 numtext::number(leg.premium, 'f', m_grid.fineDecimals), qty};
        // The table owns its items and deletes the one a new item replaces, so refilling on every
        // spot change does not leak.
        for (int c = 0; c < 4; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// The figures come from the legs alone, without the diagram's price range, so an extreme or
// breakeven here can lie beyond what is drawn. Without legs the labels keep their last text.
void OptionsPayoffWindow::refreshSummary() {
    if (m_legs.empty())
        return;
    const portfolio::PayoffSummary s = portfolio::summarisePayoff(m_legs);
    m_maxProfit->setText(s.profitUnlimited ? tr_("Max Profit: unlimited")
                                           : numtext::dollarsArg(tr_("Max Profit: $%1"), wholeDollars(s.maxProfit)));
    m_maxLoss->setText(s.lossUnlimited ? tr_("Max Loss: unlimited")
                                       : numtext::dollarsArg(tr_("Max Loss: $%1"), wholeDollars(s.maxLoss)));
    QStringList bes;
    for (double b : s.breakevens)
        bes.append(numtext::number(b, 'f', m_grid.fineDecimals));
    m_breakevens->setText(bes.isEmpty() ? tr_("B/E: —") : tr_("B/E: %1").arg(bes.join(QStringLiteral(", "))));
}

QString OptionsPayoffWindow::maxProfitText() const { return m_maxProfit->text(); }
QString OptionsPayoffWindow::maxLossText() const { return m_maxLoss->text(); }
QString OptionsPayoffWindow::breakevenText() const { return m_breakevens->text(); }

// Samples the same prices as the painted curve, so the markers sit where the drawn line crosses
// zero. A breakeven outside the grid's range gets no marker, though the summary label may list it.
std::vector<double> OptionsPayoffWindow::diagramBreakevens() const {
    std::vector<double> prices;
    std::vector<double> values;
    for (int i = 0; i <= kPayoffSteps; ++i) {
        prices.push_back(portfolio::payoffGridPrice(m_spot, i));
        values.push_back(payoffAt(prices.back()));
    }
    return portfolio::sampledCrossings(prices, values);
}

// Stores the pointer's position as it is on screen, not turned for a right-to-left desk;
// paintEvent converts it to a price.
void OptionsPayoffWindow::mouseMoveEvent(QMouseEvent* event) {
    m_hoverX = int(std::lround(event->position().x()));
    update();
    QWidget::mouseMoveEvent(event);
}

void OptionsPayoffWindow::leaveEvent(QEvent* event) {
    // A negative position means no hover, so the line and card go when the pointer leaves.
    m_hoverX = -1;
    update();
    QWidget::leaveEvent(event);
}

void OptionsPayoffWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(rect(), kBg);
    // The margins below take 88 pixels of width and 274 of height, so these limits leave the
    // diagram at least 50 by 50.
    if (width() < 138 || height() < 324)
        return;
    // The top offset is fixed and not read from the layout. If the rows in buildUi grow taller, it
    // has to grow too, or the diagram runs under them.
    const QRect area = rect().adjusted(44, 230, -44, -44);
    p.fillRect(area, kBgChart);
    if (m_legs.empty()) {
        graph::honestEmpty(p, QRectF(area), tr_("No legs — pick a preset"));
        return;
    }

    const double lo = portfolio::payoffGridPrice(m_spot, 0);
    const double hi = portfolio::payoffGridPrice(m_spot, kPayoffSteps);
    QList<double> values;
    for (int i = 0; i <= kPayoffSteps; ++i)
        values.append(payoffAt(portfolio::payoffGridPrice(m_spot, i)));
    double vlo = 0;
    double vhi = 0;
    graph::rangeFor(values, &vlo, &vhi, 0.1);
    const graph::Plot plot = graph::layout(QRectF(area), vlo, vhi, 4, 18);
    // Also keeps plot.w from being zero where the hover code divides by it.
    if (plot.w < 1 || plot.h < 1)
        return;
    // Laid out left to right once; an Arabic desk reads the diagram from the right, as it reads
    // the legs above: the strikes rise from the right edge, the value labels stand at the left.
    // The lines and areas are drawn turned about the area's middle; the texts are placed at the
    // turned places and keep their own order (figures left to right).
    const bool mirrored = dense::readsRightToLeft(p);
    // Subtracting from this sum reflects a position about the area's middle. In a window 640 wide
    // the area starts at 44 and is 552 wide, so the sum is 640 and x = 100 lands on 540.
    // Reflecting twice gives back the start, so shownX also turns a screen position back into a
    // plot position.
    const double turnAt = 2.0 * area.x() + area.width();
    const auto shownX = [&](double x) { return mirrored ? turnAt - x : x; };
    graph::Plot shownPlot = plot;
    // The reflected plot begins where the plot's right edge lands; its width is unchanged.
    if (mirrored)
        shownPlot.x = turnAt - plot.x - plot.w;
    const auto xOf = [&](double price) { return plot.x + (price - lo) / (hi - lo) * plot.w; };
    const auto yOf = [&](double v) { return plot.pixelOf(v); };
    const double zeroY = yOf(0.0);
    // The translate and scale do to a whole drawing what shownX does to one position, so code
    // inside passes unturned positions. Text stays out, as its letters would come out mirrored.
    // The save and restore also confine pens, brushes and clips set inside.
    const auto turned = [&](const std::function<void()>& paint) {
        p.save();
        if (mirrored) {
            p.translate(turnAt, 0);
            p.scale(-1, 1);
        }
        paint();
        p.restore();
    };

    QList<double> grid;
    turned([&] {
        grid = graph::drawGrid(p, plot, 0);
        graph::drawZeroLine(p, plot);
    });
    QFont small = p.font();
    small.setPointSizeF(7);
    small.setWeight(QFont::Normal);
    p.setFont(small);

    // Gain and loss areas, each clipped to its side of the zero line.
    QPolygonF poly;
    for (int i = 0; i <= kPayoffSteps; ++i)
        poly << QPointF(xOf(portfolio::payoffGridPrice(m_spot, i)), yOf(values[i]));
    // Closes the outline back along the zero line, so the filled shape is what lies between curve
    // and zero.
    poly << QPointF(xOf(hi), zeroY) << QPointF(xOf(lo), zeroY);
    QPainterPath area2;
    area2.addPolygon(poly);
    area2.setFillRule(Qt::OddEvenFill);
    // The zero line can fall outside the plot, and the clamps then give one side everything and
    // the other nothing. With the plot at 250, 200 high, and zero at 460, this part is 200 high
    // and the lower one 0.
    const QRectF above(plot.x, plot.y, plot.w, std::clamp(zeroY - plot.y, 0.0, plot.h));
    const QRectF below(plot.x, std::clamp(zeroY, plot.y, plot.y + plot.h), plot.w,
                       std::clamp(plot.y + plot.h - zeroY, 0.0, plot.h));
    turned([&] {
        p.setPen(Qt::NoPen);
        p.setClipRect(above);
        p.fillPath(area2, withAlpha(kLong, 34));
        p.setClipRect(below);
        p.fillPath(area2, withAlpha(kShort, 34));
    });

    // The whole curve is drawn twice, each time clipped to one side, so its colour changes exactly
    // at zero.
    turned([&] {
        p.setClipRect(above);
        graph::drawSeries(p, plot, values, kLong, graph::Series::Line, 2);
        p.setClipRect(below);
        graph::drawSeries(p, plot, values, kShort, graph::Series::Line, 2);
    });
    if (!mirrored) {
        graph::drawSpine(p, plot);
        graph::drawValueLabels(p, plot, grid, 0);
    } else {
        turned([&] { graph::drawSpine(p, plot); });
        // The labels in the gutter at the plot's left, ending 6 pixels short of it as a left-hand
        // scale does (the helper ends them that far short of its gutter's far edge).
        graph::Plot labelsAt = plot;
        labelsAt.x = shownPlot.x - plot.w - graph::kGutterWidth;
        graph::drawValueLabels(p, labelsAt, grid, 0);
    }

    // Already turned, for placing the caption; the line below uses the unturned xOf because it is
    // drawn inside turned.
    const double spotX = shownX(xOf(m_spot));
    turned([&] {
        p.setPen(QPen(withAlpha(kAccent, 154), 1, Qt::DashLine));
        p.drawLine(QPointF(xOf(m_spot), plot.y), QPointF(xOf(m_spot), plot.y + plot.h));
    });

    const QFontMetrics fm(small);
    // The pill writes in its own bold 8.5 points: the box is measured in that font, so no text
    // is cut.
    QFont pillFont = p.font();
    pillFont.setPointSizeF(8.5);
    pillFont.setWeight(QFont::Bold);
    const QFontMetrics pillMetrics(pillFont);
    // Takes screen positions and keeps the pill within the plot. With the plot at 44, 500 wide, a
    // 60-pixel pill centred on 540 would start at 510 and is moved to 484. The inner max keeps the
    // clamp's bounds in order when a pill is wider than the plot, which then starts at the left
    // edge.
    const auto pillAt = [&](double x, double top, const QColor& colour, const QString& text) {
        const int w = pillMetrics.horizontalAdvance(text) + 12;
        double left = x - w / 2.0;
        left = std::clamp(left, shownPlot.x, std::max(shownPlot.x, shownPlot.x + shownPlot.w - w));
        dense::endLabelPill(p, QRect(int(std::lround(left)), int(std::lround(top)), w, 14), colour, text);
    };
    // The larger disc in the background colour cuts a ring out of the curve, so the coloured dot
    // stands clear of it.
    const auto marker = [&](const QPointF& at, const QColor& inner) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(kBgChart);
        p.drawEllipse(at, 4.0, 4.0);
        p.setBrush(inner);
        p.drawEllipse(at, 2.4, 2.4);
        p.restore();
    };
    for (double be : diagramBreakevens()) {
        const QPointF at(shownX(xOf(be)), zeroY);
        marker(at, kAccent);
        pillAt(at.x(), zeroY + 6, kAccent, numtext::number(be, 'f', m_grid.fineDecimals));
    }
    // These are extremes of the sampled prices, so a payoff the summary calls unlimited still gets
    // a finite figure here. Among equal values the first wins, so a flat stretch is marked at its
    // lowest price.
    const auto maxIt = std::max_element(values.begin(), values.end());
    const auto minIt = std::min_element(values.begin(), values.end());
    {
        const int i = int(maxIt - values.begin());
        const QPointF at(shownX(xOf(portfolio::payoffGridPrice(m_spot, i))), yOf(*maxIt));
        marker(at, kLong);
        pillAt(at.x(), at.y() - 18, kLong, dense::fmtCompactDollars(*maxIt));
    }
    {
        const int i = int(minIt - values.begin());
        const QPointF at(shownX(xOf(portfolio::payoffGridPrice(m_spot, i))), yOf(*minIt));
        marker(at, kShort);
        pillAt(at.x(), at.y() + 4, kShort, dense::fmtCompactDollars(*minIt));
    }

    p.setFont(small);
    p.setPen(kTextDimmed);
    {
        // The strikes under the diagram are figures: left to right in themselves on either desk.
        p.save();
        p.setLayoutDirection(Qt::LeftToRight);
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            // Only the position is turned; the price is taken from f, so each figure stays with
            // its own place on either desk.
            const double x = shownX(plot.x + f * plot.w);
            p.drawText(QRectF(x - 28, plot.y + plot.h + 3, 56, 12), Qt::AlignHCenter | Qt::AlignTop,
                       numtext::number(lo + f * (hi - lo), 'f', m_grid.strikeDecimals));
        }
        p.restore();
    }
    p.setPen(kAccent);
    // The caption stands on the reading side of the spot's line, on the other where the plot ends.
    const QString caption = tr_("spot %1").arg(numtext::number(m_spot, 'f', 2));
    const int cw = fm.horizontalAdvance(caption);
    double cx = mirrored ? spotX - 4 - cw : spotX + 4;
    // With the plot ending at 544, the spot at 520 and a caption 50 wide, the text would reach
    // 574, so it starts at 466 instead.
    if (!mirrored && cx + cw > shownPlot.x + shownPlot.w)
        cx = spotX - 4 - cw;
    if (mirrored && cx < shownPlot.x)
        cx = spotX + 4;
    p.drawText(QPointF(cx, plot.y + 11), caption);

    if (m_hoverX >= 0 && m_hoverX >= shownPlot.x && m_hoverX <= shownPlot.x + shownPlot.w) {
        // The inverse of xOf, after undoing any reflection. With prices from 50 to 150 over 500
        // pixels, a pointer 250 pixels into the plot reads 100. The payoff is then worked out at
        // that very price, not read off the samples, so near a strike the dot can sit slightly off
        // the drawn line.
        const double price = lo + (shownX(m_hoverX) - plot.x) / plot.w * (hi - lo);
        const double v = payoffAt(price);
        p.save();
        p.setPen(QPen(withAlpha(kAccent, 136), 1, Qt::DashLine));
        // Drawn outside turned, since the pointer's position is already a screen position.
        p.drawLine(QPointF(m_hoverX, plot.y), QPointF(m_hoverX, plot.y + plot.h));
        p.setPen(Qt::NoPen);
        const QPointF at(m_hoverX, yOf(v));
        p.setBrush(kBgChart);
        p.drawEllipse(at, 4.2, 4.2);
        // A payoff of exactly zero takes the gain colour.
        p.setBrush(v >= 0 ? kLong : kShort);
        p.drawEllipse(at, 2.6, 2.6);
        p.restore();
        graph::hoverCard(p, shownPlot, at, dense::fmtCompactDollars(v),
                         tr_("@ %1").arg(numtext::number(price, 'f', m_grid.fineDecimals)), QColor(160, 165, 170));
    }
}

} // namespace quorvane
