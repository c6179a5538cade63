// The jobless claims panel; see JoblessClaimsWindow.h.
#include "panels/economy/JoblessClaimsWindow.h"

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "render/dense.h"
#include "core/numtext.h"

namespace quorvane {

namespace jobless_claims_panel {

// Keeps the weekly claims figures of the latest reply and hands them to the PulsePanel base as
// headline, tiles, chart and footer. readIndicators() overwrites the members, and the const
// methods only format them. Colour runs against the usual sense, a rise being kShort, and
// changeColour() settles it for the headline's change, the continuing change and the chart line
// alike. headline() prints initial claims untested, so headlinePresent() has to hold first.
constexpr PulsePanelFrame kFrame{
    JoblessClaimsWindow::kPath,         3600000, {360, 290}, "JOBLESS CLAIMS", "Couldn't reach the jobless-claims feed",
    "Awaiting weekly claims data\u2026"};

} // namespace jobless_claims_panel

JoblessClaimsWindow::JoblessClaimsWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, jobless_claims_panel::kFrame, parent) {}

QColor JoblessClaimsWindow::changeColour(double change) { return change >= 0 ? kShort : kLong; }

// Takes the change in single claims and rounds it to whole thousands: 12000 becomes "+12K" and
// -3400 becomes "-3K".
QString JoblessClaimsWindow::thousandsText(double change) { return numtext::asprintfPlusOnZero("%+.0fK", change / 1000.0); }

// The figures sit in three nested objects and the weekly series at the top level. A missing object
// reads as an empty one, so its figures are absent and the others are unaffected.
void JoblessClaimsWindow::readIndicators(const QJsonObject& root) {
    const QJsonObject initial = root.value(QLatin1String("initial")).toObject();
    const QJsonObject average = root.value(QLatin1String("ma4")).toObject();
    const QJsonObject continuing = root.value(QLatin1String("continuing")).toObject();
    m_initial = pulse::numberOf(initial, "value");
    m_initialChange = pulse::numberOf(initial, "wow_chg");
    m_average4 = pulse::numberOf(average, "value");
    m_continuing = pulse::numberOf(continuing, "value");
    m_continuingChange = pulse::numberOf(continuing, "wow_chg");
    m_spark = pulse::numbersOf(root, "initial_spark");
}

PulsePanel::Headline JoblessClaimsWindow::headline() const {
    Headline h;
    h.value = dense::fmtCompactCount(m_initial.value);
    // The level itself stays neutral; only the change beside it says whether claims are rising.
    h.colour = kTextPrimary;
    if (m_initialChange.present) {
        h.side = tr_("%1 WoW").arg(thousandsText(m_initialChange.value));
        h.sideColour = changeColour(m_initialChange.value);
    }
    h.caption = QStringLiteral("weekly initial claims");
    return h;
}

std::array<PulsePanel::Tile, 3> JoblessClaimsWindow::tiles() const {
    const auto count = [](const pulse::Number& n) {
        return n.present ? dense::fmtCompactCount(n.value) : pulse::dash();
    };
    // The averages and counts are levels in neutral colour. The continuing change has a tile of
    // its own, and without a figure it shows a neutral dash instead of the colour of a zero
    // change.
    return {Tile{tr_("4-WK AVG"), count(m_average4), kTextPrimary},
            Tile{tr_("CONTINUING"), count(m_continuing), kTextPrimary},
            m_continuingChange.present
                ? Tile{tr_("CONT WoW"), thousandsText(m_continuingChange.value), changeColour(m_continuingChange.value)}
                : Tile{tr_("CONT WoW"), pulse::dash(), kTextPrimary}};
}

PulsePanel::Chart JoblessClaimsWindow::chart() const {
    Chart c;
    // The colour reads the prints held: a period without one is a gap in the line.
    const QList<double> held = dense::finiteValues(m_spark);
    c.cadence = QStringLiteral("weekly");
    c.guard = 44;
    c.caption = trCountArg("INITIAL CLAIMS \u00b7 LAST %1 WEEK", "INITIAL CLAIMS \u00b7 LAST %1 WEEKS", m_spark.size());
    c.values = m_spark;
    const qsizetype n = held.size();
    // The base is the print four before the last. With 230K, 225K, 240K, 235K and 228K held it is
    // 230K, so the line takes the colour of a 2K fall, kLong. Fewer than five prints are measured
    // from the first, and an empty series counts as no change, which is kShort.
    const double base = n >= 5 ? held.at(n - 5) : (n > 0 ? held.first() : 0.0);
    c.colour = changeColour(n > 0 ? held.last() - base : 0.0);
    c.format = [](double v) { return dense::fmtCompactCount(v); };
    return c;
}

PulsePanel::Footer JoblessClaimsWindow::footer(const QString& asOfPart) const {
    // The legend's two colours must stay the same as those of changeColour().
    return {tr_("weekly \u00b7 rising = labor softening%1").arg(asOfPart),
            {{tr_("rising"), kShort}, {tr_("falling"), kLong}},
            true};
}

} // namespace quorvane
