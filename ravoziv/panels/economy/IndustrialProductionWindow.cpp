// The industrial production panel; see IndustrialProductionWindow.h.
#include "panels/economy/IndustrialProductionWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane {

namespace industrial_production_panel {

// Keeps the production figures of the latest reply and turns them into the parts that the
// PulsePanel base asks for: headline, tiles, chart and footer. readIndicators() overwrites the
// whole set of members, and the const methods format from them without changing anything.
// headline() uses the annual change without testing it, so headlinePresent() has to be true first;
// the other figures are tested where they are used.
constexpr PulsePanelFrame kFrame{IndustrialProductionWindow::kPath,
                                 21600000,
                                 {360, 290},
                                 "INDUSTRIAL PRODUCTION",
                                 "Couldn't reach the industrial-output feed",
                                 "Awaiting industrial-production data\u2026"};

// Shared by the headline, the two change tiles and the chart's value format, so a reading looks
// the same in each: 2.34 becomes "+2.3%".
QString signedPercent1(double v) { return numtext::asprintfPlusOnZero("%+.1f%%", v); }

} // namespace industrial_production_panel

IndustrialProductionWindow::IndustrialProductionWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, industrial_production_panel::kFrame, parent) {}

// The bounds are compared with the unrounded reading: 81 is kLong, 78 is still kTextPrimary and
// 77.9 is kAccent.
QColor IndustrialProductionWindow::capacityColour(double utilisation) {
    if (utilisation >= 81)
        return kLong;
    return utilisation < 78 ? kAccent : kTextPrimary;
}

// The annual and monthly change sit inside "indpro", the rest at the top level. If "indpro" is
// missing or no object, toObject() gives an empty object and both changes come out absent.
void IndustrialProductionWindow::readIndicators(const QJsonObject& root) {
    const QJsonObject output = root.value(QLatin1String("indpro")).toObject();
    m_yoy = pulse::numberOf(output, "yoy_pct");
    m_mom = pulse::numberOf(output, "mom_pct");
    m_capacity = pulse::numberOf(root, "cap_util");
    m_manufacturing = pulse::numberOf(root, "mfg_yoy");
    m_mining = pulse::numberOf(root, "mining_yoy");
    m_spark = pulse::numbersOf(root, "indpro_yoy_spark");
}

PulsePanel::Headline IndustrialProductionWindow::headline() const {
    Headline h;
    h.value = industrial_production_panel::signedPercent1(m_yoy.value);
    h.colour = pulse::signColour(m_yoy.value);
    if (m_mom.present) {
        h.side = tr_("%1 MoM").arg(numtext::asprintfPlusOnZero("%+.1f%%", m_mom.value));
        h.sideColour = pulse::signColour(m_mom.value);
    }
    h.caption = QStringLiteral("industrial production \u00b7 YoY \u00b7 monthly");
    return h;
}

std::array<PulsePanel::Tile, 3> IndustrialProductionWindow::tiles() const {
    const auto change = [](const QString& label, const pulse::Number& n) {
        return n.present ? Tile{label, industrial_production_panel::signedPercent1(n.value), pulse::signColour(n.value)}
                         : Tile{label, pulse::dash(), kTextPrimary};
    };
    // Capacity utilisation is a level, so it is printed without a plus and coloured by its bounds;
    // the other two are changes, printed with a sign and coloured by it.
    return {m_capacity.present
                ? Tile{tr_("CAP UTIL"), numtext::asprintf("%.1f%%", m_capacity.value), capacityColour(m_capacity.value)}
                : Tile{tr_("CAP UTIL"), pulse::dash(), kTextPrimary},
            change(tr_("MFG"), m_manufacturing), change(tr_("MINING"), m_mining)};
}

PulsePanel::Chart IndustrialProductionWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("monthly");
    c.guard = 44;
    // The count is of periods, gaps included, so it can be larger than the number of prints held.
    c.caption = trCountArg("OUTPUT YoY \u00b7 LAST %1 MONTH", "OUTPUT YoY \u00b7 LAST %1 MONTHS", m_spark.size());
    c.values = m_spark;
    const qsizetype n = held.size();
    // The base is the print three before the last. With 2.0, 1.5, 1.8, 2.4, 2.1 held, n is 5, the
    // base is held.at(1) = 1.5 and the colour is that of +0.6. With one to three prints the first
    // one serves, and with none the difference is 0.
    const double base = n >= 4 ? held.at(n - 4) : (n > 0 ? held.first() : 0.0);
    c.colour = pulse::signColour(n > 0 ? held.last() - base : 0.0);
    // The zero line is asked for only when the readings cross zero.
    if (pulse::crossesZero(m_spark))
        c.refLine = 0;
    c.format = industrial_production_panel::signedPercent1;
    c.keepPlotWhenHidden = true;
    return c;
}

PulsePanel::Footer IndustrialProductionWindow::footer(const QString& asOfPart) const {
    // "~78" takes its percent sign from the filling, so the as-of part follows it.
    return {tr_("monthly \u00b7 output expanding/contracting \u00b7 cap-util slack below ~78%1")
                .arg(QLatin1Char('%') + asOfPart),
            {},
            true};
}

} // namespace quorvane
