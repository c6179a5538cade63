// The money supply panel; see MoneySupplyWindow.h.
#include "panels/economy/MoneySupplyWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "panels/rates/RatesFormats.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane {

namespace money_supply_panel {

// Shows the level and growth of M2 with a strip of three related figures and a chart of annual
// growth. readIndicators copies the nested reply objects into members, and the base class then
// calls the const builders below to describe the headline, tiles, chart and footer it paints. This
// class does no drawing of its own: it keeps the default middle section and supplies just the
// tiles for it. Presence is tested for each figure, so one gap does not blank the others.
constexpr PulsePanelFrame kFrame{MoneySupplyWindow::kPath,
                                 3600000,
                                 {360, 300},
                                 "MONEY SUPPLY (M2)",
                                 "Couldn't reach the money-supply feed",
                                 "Awaiting M2 money-stock data\u2026"};

} // namespace money_supply_panel

MoneySupplyWindow::MoneySupplyWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, money_supply_panel::kFrame, parent) {}

QString MoneySupplyWindow::billionsText(double billions) { return rates::dollarsBT(billions, 0, true); }

void MoneySupplyWindow::readIndicators(const QJsonObject& root) {
    // A missing or mistyped section becomes an empty object, so its figures are looked up and
    // found absent without a separate branch.
    const QJsonObject m2 = root.value(QLatin1String("m2")).toObject();
    const QJsonObject m1 = root.value(QLatin1String("m1")).toObject();
    const QJsonObject velocity = root.value(QLatin1String("velocity")).toObject();
    m_m2 = pulse::numberOf(m2, "value_b");
    m_m2Yoy = pulse::numberOf(m2, "yoy_pct");
    m_m2Ann3m = pulse::numberOf(m2, "ann3m_pct");
    m_m1 = pulse::numberOf(m1, "value_b");
    m_m1Yoy = pulse::numberOf(m1, "yoy_pct");
    m_velocity = pulse::numberOf(velocity, "value");
    m_velocityChange = pulse::numberOf(velocity, "qoq");
    m_spark = pulse::numbersOf(root, "yoy_spark");
}

PulsePanel::Headline MoneySupplyWindow::headline() const {
    Headline h;
    // Used without a presence test because the base paints the headline only after
    // headlinePresent() has confirmed the M2 level.
    h.value = billionsText(m_m2.value);
    h.colour = kTextPrimary;
    if (m_m2Yoy.present) {
        h.side = tr_("%1 YoY").arg(numtext::asprintfPlusOnZero("%+.1f%%", m_m2Yoy.value));
        h.sideColour = pulse::signColour(m_m2Yoy.value);
    }
    h.caption = QStringLiteral("M2 money stock \u00b7 monthly");
    return h;
}

std::array<PulsePanel::Tile, 3> MoneySupplyWindow::tiles() const {
    // The velocity is coloured by its quarterly change, also when the level itself is missing.
    const QColor velocityColour = m_velocityChange.present ? pulse::signColour(m_velocityChange.value) : kTextPrimary;
    // The array order is the order of the tiles in the strip. The third tile is chosen whole,
    // since its text and its colour both depend on the same figure being present.
    return {Tile{tr_("M1"), m_m1.present ? billionsText(m_m1.value) : pulse::dash(), kTextPrimary},
            Tile{tr_("VELOCITY"), m_velocity.present ? numtext::asprintf("%.3f", m_velocity.value) : pulse::dash(),
                 velocityColour},
            m_m2Ann3m.present
                ? Tile{tr_("3M ANN"), numtext::asprintfPlusOnZero("%+.1f%%", m_m2Ann3m.value), pulse::signColour(m_m2Ann3m.value)}
                : Tile{tr_("3M ANN"), pulse::dash(), kTextPrimary}};
}

PulsePanel::Chart MoneySupplyWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("monthly");
    c.guard = 46;
    c.caption = trCountArg("M2 YoY GROWTH \u00b7 LAST %1 MONTH", "M2 YoY GROWTH \u00b7 LAST %1 MONTHS", m_spark.size());
    c.values = m_spark;
    // The colour follows the sign of the latest held growth rate, not its direction: a slide from
    // 4.0 to 3.9 is still coloured as positive. With nothing held, zero is used, because last() on
    // an empty list is not allowed.
    c.colour = pulse::signColour(held.isEmpty() ? 0.0 : held.last());
    // The plotted values are growth rates, so zero is the line between an expanding and a
    // contracting money stock.
    c.refLine = 0;
    c.format = [](double v) { return numtext::asprintf("%.1f%%", v); };
    return c;
}

PulsePanel::Footer MoneySupplyWindow::footer(const QString& asOfPart) const {
    return {tr_("monthly%1 \u00b7 M2 growth: blue = expanding / red = contracting").arg(asOfPart),
            {{tr_("expanding"), kLong}, {tr_("contracting"), kShort}},
            true};
}

} // namespace quorvane
