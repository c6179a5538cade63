// The petroleum demand panel; see ProductSuppliedWindow.h.
#include "panels/economy/ProductSuppliedWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/dense.h"
#include "core/numtext.h"
#include "panels/kit/FeedStatus.h"

namespace quorvane {

namespace product_supplied_panel {

// Shows weekly petroleum demand as a total, a table of products with bars, and a trend line.
// readIndicators stores the figures in the unit the service sends, and each display step
// multiplies by kToMillions, so stored and shown values differ by a factor of 1000. The table is
// painted here in place of the default tile strip, and the height it uses decides whether the base
// still has room for the chart. Missing figures stay marked from parsing to painting.
constexpr PulsePanelFrame kFrame{ProductSuppliedWindow::kPath,
                                 21600000,
                                 {360, 290},
                                 "PETROLEUM DEMAND",
                                 "Couldn't reach the petroleum-demand feed",
                                 "Awaiting product-supplied data\u2026"};

// Thousands of barrels a day shown as millions.
constexpr double kToMillions = 0.001;

} // namespace product_supplied_panel

ProductSuppliedWindow::ProductSuppliedWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, product_supplied_panel::kFrame, parent) {}

void ProductSuppliedWindow::readIndicators(const QJsonObject& root) {
    const QJsonObject total = root.value(QLatin1String("total")).toObject();
    m_total = pulse::numberOf(total, "value");
    m_weekChange = pulse::numberOf(total, "wow");
    m_fourWeekChange = pulse::numberOf(total, "avg4_chg");
    // The list is rebuilt from each reply; the loop below only appends.
    m_products.clear();
    for (const QJsonValue& v : root.value(QLatin1String("products")).toArray()) {
        const QJsonObject o = v.toObject();
        Product product;
        product.label = o.value(QLatin1String("label")).toString();
        // A row without a name could not be identified in the table, so it is dropped whole,
        // volume included.
        if (product.label.isEmpty())
            continue;
        // A product the week's report lacks reads a dash with no bar, never 0.0 Mb/d of demand.
        product.volume = feed::figureOrGap(o.value(QLatin1String("value")));
        const pulse::Number change = pulse::numberOf(o, "wow");
        product.weekChange = change.value;
        product.weekChangePresent = change.present;
        m_products.append(product);
    }
    m_spark = pulse::numbersOf(root, "total_spark");
}

PulsePanel::Headline ProductSuppliedWindow::headline() const {
    using product_supplied_panel::kToMillions;
    Headline h;
    // A stored 20500 is shown as "20.5" beside the unit.
    h.value = numtext::asprintf("%.1f", m_total.value * kToMillions);
    h.colour = kTextPrimary;
    h.unit = tr_("Mb/d");
    if (m_weekChange.present) {
        h.side = tr_("%1 WoW").arg(numtext::asprintf("%+.2f", m_weekChange.value * kToMillions));
        // The unscaled change is enough here, since a positive factor leaves its sign alone.
        h.sideColour = pulse::signColour(m_weekChange.value);
    }
    h.caption = QStringLiteral("implied petroleum demand \u00b7 weekly");
    // The base translates the caption and then adds this tail as it stands. Keeping the changing
    // number out of the caption leaves that a fixed translation key.
    if (m_fourWeekChange.present)
        h.captionTail = QStringLiteral("  \u00b7  ") +
                        tr_("4wk %1 Mb/d").arg(numtext::asprintf("%+.2f", m_fourWeekChange.value * kToMillions));
    return h;
}

int ProductSuppliedWindow::paintMiddle(QPainter& p, int W, int H, int y0) {
    using product_supplied_panel::kToMillions;
    const int b = dense::sectionBanner(p, 10, y0 + 50, W - 20, QStringLiteral("BY PRODUCT (Mb/d)"), 15);
    // Bars are measured against the largest finite volume in the whole list, including products
    // that may not fit on the panel. Starting from 0 leaves it at 0 when no product has a positive
    // volume, which the bar test below relies on to avoid dividing by zero.
    double largest = 0;
    for (const Product& product : m_products)
        if (std::isfinite(product.volume))
            largest = std::max(largest, product.volume);
    const QFont base = p.font();
    // An Arabic desk reads each product's name from the right, its bar growing from that side, its
    // volume and change at the left; each text's own letters set its direction.
    const dense::TableSpan side = dense::tableSpan(p, 0, W);
    const Qt::LayoutDirection direction = p.layoutDirection();
    // The painter is shared with the rest of the frame, so the previous direction and font are
    // saved above and put back after the loop.
    p.setLayoutDirection(Qt::LayoutDirectionAuto);
    int t = b + 1;
    for (int i = 0; i < m_products.size(); ++i, t += 18) {
        // Stops before a row that would run into the footer. At a height of 290 the last row may
        // start at 255 and ends at 273.
        if (t > H - 1 - 34)
            break;
        const Product& product = m_products.at(i);
        dense::zebraRow(p, QRect(10, t, W - 20, 18), i, 0, 0);
        // The products are the agency's own categories: a name with a row reads in the trader's
        // language, any other as the service sent it, and a longer one is elided in its cell.
        const QFont labelFont = pulse::fontOf(base, 700, 8.5);
        p.setFont(labelFont);
        p.setPen(kTextPrimary);
        p.drawText(side.box(QRect(16, t, 88, 18)), side.align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(labelFont).elidedText(trServiceSentence(product.label), Qt::ElideRight, 88));
        // The bar is painted before the volume text, which shares its area and must stay readable
        // on top. With a largest volume of 9000, a product at 4500 passes 0.5.
        if (largest > 0 && std::isfinite(product.volume))
            side.paintTurned(p, QRect(106, t + 3, W - 196, 12),
                             [&](const QRect& bar) { dense::dataBar(p, bar, product.volume / largest, kAccentDim); });
        p.setPen(std::isfinite(product.volume) ? kTextPrimary : kTextMuted);
        p.drawText(side.box(QRect(106, t, W - 200, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                   numtext::asprintf("%.1f", product.volume * kToMillions));
        p.setFont(pulse::fontOf(base, 700, 8));
        if (product.weekChangePresent) {
            p.setPen(pulse::signColour(product.weekChange));
            p.drawText(side.box(QRect(W - 86, t, 76, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       numtext::asprintf("%+.2f", product.weekChange * kToMillions));
        } else {
            p.setPen(kTextMuted);
            p.drawText(side.box(QRect(W - 86, t, 76, 18)), side.align(Qt::AlignRight | Qt::AlignVCenter),
                       pulse::dash());
        }
    }
    p.setLayoutDirection(direction);
    p.setFont(base);
    // Leaving the loop early skips the increment, so this is the top of the first unused row in
    // both cases: three rows starting at 101 return 155.
    return t;
}

PulsePanel::Chart ProductSuppliedWindow::chart() const {
    using product_supplied_panel::kToMillions;
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("weekly");
    c.guard = 40;
    c.bannerGap = true;
    c.caption = trCountArg("TOTAL DEMAND \u00b7 LAST %1 WEEK", "TOTAL DEMAND \u00b7 LAST %1 WEEKS", m_spark.size());
    // Each point is scaled, gaps included: a NaN stays NaN after the multiplication, so the
    // positions in the line still match m_spark.
    for (double v : m_spark)
        c.values.append(v * kToMillions);
    const qsizetype n = held.size();
    // Compares the last print with the one four prints earlier: with 8 held, index 7 against index
    // 3. With fewer than five the first is used, so a single print gives a difference of zero.
    // Gaps were removed beforehand, so four prints can span more than four weeks.
    const double base = n >= 5 ? held.at(n - 5) : (n > 0 ? held.first() : 0.0);
    c.colour = pulse::signColour(n > 0 ? held.last() - base : 0.0);
    c.format = [](double v) { return numtext::number(v, 'f', 1); };
    return c;
}

PulsePanel::Footer ProductSuppliedWindow::footer(const QString& asOfPart) const {
    return {tr_("weekly implied demand \u00b7 rising = blue / falling = red%1").arg(asOfPart),
            {{tr_("rising"), kLong}, {tr_("falling"), kShort}},
            true};
}

} // namespace quorvane
