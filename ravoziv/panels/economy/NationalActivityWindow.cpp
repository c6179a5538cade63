// The national activity panel; see NationalActivityWindow.h.
#include "panels/economy/NationalActivityWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"

namespace quorvane {

namespace national_activity_panel {

// Presents an activity index around zero: its three-month average as the headline, two readings
// and a fixed threshold as tiles, and the history of the average as a chart. Values flow from
// readIndicators into members and out through the builders the base calls while painting.
// levelColour is shared by the headline, the tiles and the line, so one set of bands governs the
// colours of the readings.
constexpr PulsePanelFrame kFrame{NationalActivityWindow::kPath,
                                 3600000,
                                 {360, 290},
                                 "NATIONAL ACTIVITY",
                                 "Couldn't reach the activity-index feed",
                                 "Awaiting national-activity data\u2026"};

// The index is read against its zero line, so its sign always shows ("+0.00" at the line).
QString signed2(double v) { return numtext::asprintfPlusOnZero("%+.2f", v); }

} // namespace national_activity_panel

NationalActivityWindow::NationalActivityWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, national_activity_panel::kFrame, parent) {}

QColor NationalActivityWindow::levelColour(double value) {
    // The tests run from low to high and the boundaries belong to the upper band: -0.01 gives
    // kShort, 0 and 0.69 give kLong, and 0.70 gives kAccent.
    if (value < 0)
        return kShort;
    return value < 0.70 ? kLong : kAccent;
}

void NationalActivityWindow::readIndicators(const QJsonObject& root) {
    m_ma3 = pulse::numberOf(root, "ma3");
    m_monthly = pulse::numberOf(root, "cfnai");
    m_diffusion = pulse::numberOf(root, "diffusion");
    m_regime = root.value(QLatin1String("regime")).toString();
    m_spark = pulse::numbersOf(root, "ma3_spark");
}

PulsePanel::Headline NationalActivityWindow::headline() const {
    Headline h;
    h.value = national_activity_panel::signed2(m_ma3.value);
    h.colour = levelColour(m_ma3.value);
    // The word comes from the service, but its colour is worked out from the average. An empty
    // word is simply not drawn by the base.
    h.side = m_regime;
    h.sideColour = levelColour(m_ma3.value);
    h.sidePt = 11;
    h.caption = QStringLiteral("3-month average \u00b7 0 = trend growth");
    return h;
}

std::array<PulsePanel::Tile, 3> NationalActivityWindow::tiles() const {
    // Keeps text and colour together for a reading, so a missing one gets a dash in the plain
    // colour and never reaches levelColour.
    const auto reading = [](const QString& label, const pulse::Number& n) {
        return n.present ? Tile{label, national_activity_panel::signed2(n.value), levelColour(n.value)}
                         : Tile{label, QStringLiteral("\u2014"), kTextPrimary};
    };
    // The last tile is a constant reference for the reader and does not depend on the reply.
    return {reading(tr_("THIS MONTH"), m_monthly), reading(tr_("DIFFUSION"), m_diffusion),
            Tile{tr_("RECESSION <"), QStringLiteral("-0.70"), kShort}};
}

PulsePanel::Chart NationalActivityWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("monthly");
    c.guard = 46;
    c.caption = trCountArg("ACTIVITY \u00b7 LAST %1 MONTH", "ACTIVITY \u00b7 LAST %1 MONTHS", m_spark.size());
    c.values = m_spark;
    // The last held print decides the colour, so a gap in the newest month falls back to the month
    // before it. The empty test must come first, as last() needs an element.
    c.colour = held.isEmpty() ? kLong : levelColour(held.last());
    c.refLine = 0;
    c.format = national_activity_panel::signed2;
    return c;
}

PulsePanel::Footer NationalActivityWindow::footer(const QString& asOfPart) const {
    return {tr_("3-month average \u00b7 0 = trend%1 \u00b7 below -0.70 = recession signal").arg(asOfPart),
            {{tr_("expansion"), kLong}, {tr_("contraction"), kShort}},
            true};
}

} // namespace quorvane
