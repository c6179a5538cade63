// The GDP nowcast panel; see GdpNowcastWindow.h.
#include "panels/economy/GdpNowcastWindow.h"

#include <QJsonArray>

#include <limits>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "render/dense.h"
#include "panels/kit/FeedStatus.h"

namespace quorvane {

namespace gdp_nowcast_panel {

// Supplies the figures, wording and colours of the nowcast to the shared pulse panel, which does
// the rest. The frame below fixes path, interval, size and texts; readIndicators stores a reply in
// the members, and the headline, tiles, chart and footer are built from those. Growth is judged
// against kTrendPct throughout. The chart may show fewer quarters than the track holds, so the
// hover series is kept apart from the track.
constexpr PulsePanelFrame kFrame{
    GdpNowcastWindow::kPath,          3600000, {360, 290}, "GDP NOWCAST", "Couldn't reach the GDP-nowcast feed",
    "Awaiting GDP-nowcast data\u2026"};

QString percent1(double v) { return numtext::asprintf("%.1f%%", v); }
QString signedPercent1(double v) { return numtext::asprintfPlusOnZero("%+.1f%%", v); }

} // namespace gdp_nowcast_panel

GdpNowcastWindow::GdpNowcastWindow(EngineHandle* engine, QWidget* parent)
    : PulsePanel(engine, gdp_nowcast_panel::kFrame, parent) {}

// Exactly 0 is neutral and exactly the trend counts as kLong: 1.9 is neutral, 2.0 is not.
QColor GdpNowcastWindow::growthColour(double value) {
    if (value < 0)
        return kShort;
    return value >= kTrendPct ? kLong : kTextPrimary;
}

void GdpNowcastWindow::readIndicators(const QJsonObject& root) {
    m_nowcast = pulse::numberOf(root, "nowcast_pct");
    m_priorActual = pulse::numberOf(root, "prior_actual_pct");
    // The list outlives the reply, so without clearing it each fetch would append its quarters to
    // the old ones.
    m_track.clear();
    // A quarter without an estimate is a gap in the track, never a nowcast of 0 %.
    for (const QJsonValue& v : root.value(QLatin1String("track")).toArray())
        m_track.append(feed::figureOrGap(v.toObject().value(QLatin1String("value"))));
}

PulsePanel::Headline GdpNowcastWindow::headline() const {
    Headline h;
    h.value = gdp_nowcast_panel::signedPercent1(m_nowcast.value);
    h.colour = growthColour(m_nowcast.value);
    if (m_priorActual.present) {
        // Compares the unrounded values, and an equal pair counts as accelerating. Two figures
        // that read the same to one decimal can still give SLOWING.
        const bool accelerating = m_nowcast.value >= m_priorActual.value;
        h.side = accelerating ? tr_("ACCELERATING") : tr_("SLOWING");
        h.sideColour = accelerating ? kLong : kShort;
    }
    h.sidePt = 11;
    h.caption = QStringLiteral("current-quarter real GDP \u00b7 annualized");
    return h;
}

std::array<PulsePanel::Tile, 3> GdpNowcastWindow::tiles() const {
    // In percentage points: a nowcast of 1.4 gives -0.6, coloured by its sign and not by
    // growthColour.
    const double vsTrend = m_nowcast.value - kTrendPct;
    return {m_priorActual.present ? Tile{tr_("PRIOR ACTUAL"), gdp_nowcast_panel::signedPercent1(m_priorActual.value),
                                         growthColour(m_priorActual.value)}
                                  : Tile{tr_("PRIOR ACTUAL"), QStringLiteral("\u2014"), kTextPrimary},
            Tile{tr_("TREND"), gdp_nowcast_panel::percent1(kTrendPct), kTextDimmed},
            Tile{tr_("VS TREND"), gdp_nowcast_panel::signedPercent1(vsTrend), pulse::signColour(vsTrend)}};
}

PulsePanel::Chart GdpNowcastWindow::chart() const {
    Chart c;
    c.cadence = QStringLiteral("quarterly");
    c.guard = 46;
    // Keeps the newest end of the track: 27 readings start at index 7 and leave 20, while 12 start
    // at 0 and are all kept. Gaps count as readings here and in the caption.
    const qsizetype from = m_track.size() >= kShownQuarters ? m_track.size() - kShownQuarters : 0;
    c.values = m_track.mid(from);
    c.caption = trCountArg("NOWCAST \u00b7 LAST %1 QUARTER", "NOWCAST \u00b7 LAST %1 QUARTERS", c.values.size());
    // With gaps removed, the line takes the colour of the latest quarter that has an estimate,
    // even when the track ends in a gap.
    const QList<double> held = dense::finiteValues(c.values);
    c.colour = held.isEmpty() ? kTextPrimary : growthColour(held.last());
    c.targetLine = kTrendPct;
    // The zero line is set only when the shown values cross zero; older quarters cut off above
    // don't bring it in.
    if (pulse::crossesZero(c.values))
        c.refLine = 0;
    c.format = gdp_nowcast_panel::percent1;
    return c;
}

// The as-of part is placed directly after "annualized", so it has to bring its own separator.
PulsePanel::Footer GdpNowcastWindow::footer(const QString& asOfPart) const {
    return {tr_("current-quarter nowcast \u00b7 annualized%1 \u00b7 dotted = trend").arg(asOfPart),
            {{tr_("above trend"), kLong}, {tr_("contraction"), kShort}},
            true};
}

} // namespace quorvane
