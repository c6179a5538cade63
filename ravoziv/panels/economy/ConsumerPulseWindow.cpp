// The consumer pulse panel; see ConsumerPulseWindow.h.
#include "panels/economy/ConsumerPulseWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane {

namespace consumer_pulse_panel {

// Turns one consumer reply into the texts, colours and chart series that PulsePanel's overrides
// return. readIndicators() fills the members, and headline(), tiles() and chart() derive
// everything from them without changing them. Retail growth and real consumption are coloured by
// sign, while sentiment and the saving rate go through fixed thresholds in two static functions.
constexpr PulsePanelFrame kFrame{ConsumerPulseWindow::kPath,
                                 21600000,
                                 {360, 290},
                                 "CONSUMER PULSE",
                                 "Couldn't reach the consumer feed",
                                 "Awaiting consumer-spending data\u2026"};

QString signedPercent1(double v) { return numtext::asprintf("%+.1f%%", v); }

} // namespace consumer_pulse_panel

ConsumerPulseWindow::ConsumerPulseWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, consumer_pulse_panel::kFrame, parent) {}

QColor ConsumerPulseWindow::sentimentColour(double sentiment) {
    if (sentiment >= 80)
        return kLong;
    return sentiment < 65 ? kShort : kTextPrimary;
}

// Judges the unrounded rate, so 3.46 is shown as 3.5% and still takes kShort; exactly 3.5 is
// neutral.
QColor ConsumerPulseWindow::savingColour(double rate) { return rate < 3.5 ? kShort : kTextPrimary; }

// Retail and sentiment sit in objects of their own, while the saving rate and real consumption are
// read straight from the root. All members are assigned each time, so nothing from an earlier
// reply survives.
void ConsumerPulseWindow::readIndicators(const QJsonObject& root) {
    const QJsonObject retail = root.value(QLatin1String("retail")).toObject();
    m_retailYoy = pulse::numberOf(retail, "yoy_pct");
    m_retailMom = pulse::numberOf(retail, "mom_pct");
    m_sentiment = pulse::numberOf(root.value(QLatin1String("sentiment")).toObject(), "value");
    m_savingRate = pulse::numberOf(root, "saving_rate");
    m_realPce = pulse::numberOf(root, "real_pce_yoy");
    m_spark = pulse::numbersOf(root, "retail_yoy_spark");
}

// Relies on headlinePresent() for the yearly figure and tests only the monthly one, which is
// optional and leaves the side text at its default when absent.
PulsePanel::Headline ConsumerPulseWindow::headline() const {
    Headline h;
    h.value = consumer_pulse_panel::signedPercent1(m_retailYoy.value);
    h.colour = pulse::signColour(m_retailYoy.value);
    if (m_retailMom.present) {
        h.side = tr_("%1 MoM").arg(numtext::asprintf("%+.1f%%", m_retailMom.value));
        h.sideColour = pulse::signColour(m_retailMom.value);
    }
    h.caption = QStringLiteral("retail & food-services sales \u00b7 YoY \u00b7 monthly");
    return h;
}

std::array<PulsePanel::Tile, 3> ConsumerPulseWindow::tiles() const {
    // The text and colour arguments are worked out before the call, even for an absent number; the
    // lambda then drops them and shows a neutral dash, so a placeholder value never reaches the
    // panel.
    const auto tile = [](const QString& label, const pulse::Number& n, const QString& text, const QColor& colour) {
        return n.present ? Tile{label, text, colour} : Tile{label, pulse::dash(), kTextPrimary};
    };
    return {tile(tr_("SENTIMENT"), m_sentiment, numtext::asprintf("%.1f", m_sentiment.value),
                 sentimentColour(m_sentiment.value)),
            tile(tr_("SAVING"), m_savingRate, numtext::asprintf("%.1f%%", m_savingRate.value),
                 savingColour(m_savingRate.value)),
            tile(tr_("REAL PCE"), m_realPce, consumer_pulse_panel::signedPercent1(m_realPce.value),
                 pulse::signColour(m_realPce.value))};
}

PulsePanel::Chart ConsumerPulseWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("monthly");
    c.guard = 44;
    c.caption = trCountArg("RETAIL YoY \u00b7 LAST %1 MONTH", "RETAIL YoY \u00b7 LAST %1 MONTHS", m_spark.size());
    c.values = m_spark;
    // The last finite reading sets the colour, so a gap in the newest month does not turn the line
    // neutral; an empty history counts as 0.
    c.colour = pulse::signColour(held.isEmpty() ? 0.0 : held.last());
    // The zero line is set only when the series has values on both sides of it; otherwise refLine
    // keeps its default.
    if (pulse::crossesZero(m_spark))
        c.refLine = 0;
    c.format = consumer_pulse_panel::signedPercent1;
    return c;
}

PulsePanel::Footer ConsumerPulseWindow::footer(const QString& asOfPart) const {
    // The 65 and 80 in this text repeat the limits in sentimentColour() and have to be changed
    // together with them.
    return {tr_("monthly \u00b7 spending vs mood%1 \u00b7 sentiment: red < 65 < blue 80+").arg(asOfPart),
            {},
            true};
}

} // namespace quorvane
