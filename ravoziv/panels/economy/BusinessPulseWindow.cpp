// The business pulse panel; see BusinessPulseWindow.h.
#include "panels/economy/BusinessPulseWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane {

namespace business_pulse_panel {

// Turns one business-survey reply into the texts, colours and chart series that PulsePanel's
// overrides return. readIndicators() stores the parsed figures in the members, and headline(),
// tiles() and chart() only read them, so they describe the reply read last. Each figure is a
// pulse::Number, whose present flag separates a missing reading from a real 0.
constexpr PulsePanelFrame kFrame{BusinessPulseWindow::kPath,
                                 21600000,
                                 {360, 280},
                                 "BUSINESS PULSE",
                                 "Couldn't reach the business-survey feed",
                                 "Awaiting business-expectations data\u2026"};

QString signedPercent1(double v) { return numtext::asprintfPlusOnZero("%+.1f%%", v); }

// The "value" of the object under the key.
pulse::Number valueOf(const QJsonObject& root, const char* key) {
    // A key that is missing or holds something other than an object gives an empty QJsonObject, so
    // the lookup of "value" simply finds nothing and needs no check of its own.
    return pulse::numberOf(root.value(QLatin1String(key)).toObject(), "value");
}

} // namespace business_pulse_panel

BusinessPulseWindow::BusinessPulseWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, business_pulse_panel::kFrame, parent) {}

// Every member is assigned on each call, so a figure missing from the new reply replaces the old
// one and months never mix.
void BusinessPulseWindow::readIndicators(const QJsonObject& root) {
    const QJsonObject sales = root.value(QLatin1String("sales_exp")).toObject();
    m_sales = pulse::numberOf(sales, "value");
    m_salesChange = pulse::numberOf(sales, "mom");
    m_employment = business_pulse_panel::valueOf(root, "emp_exp");
    m_salesUncertainty = business_pulse_panel::valueOf(root, "sales_unc");
    m_employmentUncertainty = business_pulse_panel::valueOf(root, "emp_unc");
    m_spark = pulse::numbersOf(root, "sales_exp_spark");
}

// Formats m_sales without testing it; whether there is a headline at all is answered by
// headlinePresent(). The monthly change is tested here, and without it the side text and its
// colour keep their defaults.
PulsePanel::Headline BusinessPulseWindow::headline() const {
    Headline h;
    h.value = business_pulse_panel::signedPercent1(m_sales.value);
    h.colour = pulse::signColour(m_sales.value);
    if (m_salesChange.present) {
        h.side = tr_("%1 MoM").arg(numtext::asprintfPlusOnZero("%+.2f", m_salesChange.value));
        h.sideColour = pulse::signColour(m_salesChange.value);
    }
    h.caption = QStringLiteral("expected sales-revenue growth \u00b7 12-mo \u00b7 monthly");
    return h;
}

std::array<PulsePanel::Tile, 3> BusinessPulseWindow::tiles() const {
    // Uncertainty has no good or bad sign, so its colour is fixed, even for the dash. Employment
    // below is coloured by its sign and falls back to kTextPrimary when absent.
    const auto uncertainty = [](const QString& label, const pulse::Number& n) {
        return Tile{label, n.present ? numtext::asprintf("%.1f", n.value) : pulse::dash(), kAccent};
    };
    return {m_employment.present ? Tile{tr_("EMPLOY EXP"), business_pulse_panel::signedPercent1(m_employment.value),
                                        pulse::signColour(m_employment.value)}
                                 : Tile{tr_("EMPLOY EXP"), pulse::dash(), kTextPrimary},
            uncertainty(tr_("SALES UNC"), m_salesUncertainty), uncertainty(tr_("EMPLOY UNC"), m_employmentUncertainty)};
}

PulsePanel::Chart BusinessPulseWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("monthly");
    c.guard = 44;
    c.caption =
        trCountArg("SALES EXPECTATION \u00b7 LAST %1 MONTH", "SALES EXPECTATION \u00b7 LAST %1 MONTHS", m_spark.size());
    // The gaps stay in the plotted values and in the caption's count: 12 entries with 2 gaps still
    // read as 12 months.
    c.values = m_spark;
    // With 1.2 followed by a gap, the colour comes from 1.2. An empty history is coloured as 0.
    c.colour = pulse::signColour(held.isEmpty() ? 0.0 : held.last());
    if (pulse::crossesZero(m_spark))
        c.refLine = 0;
    c.format = business_pulse_panel::signedPercent1;
    return c;
}

PulsePanel::Footer BusinessPulseWindow::footer(const QString& asOfPart) const {
    // asOfPart is joined directly to the last word, so it has to bring its own separator.
    return {tr_("monthly \u00b7 expectations (blue/red) \u00b7 uncertainty amber%1").arg(asOfPart), {}, true};
}

} // namespace quorvane
