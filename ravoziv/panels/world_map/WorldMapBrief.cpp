// See WorldMapBrief.h.
#include "panels/world_map/WorldMapBrief.h"

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "panels/world_map/WorldMapParsers.h"
#include "render/dense.h"

namespace quorvane::worldmap {

namespace {

// Ink of the STORMS row while no storm is listed.
constexpr uint32_t kBriefLabelGrey = 0xFF80868E;

QString briefFixed(double v, int decimals) { return numtext::number(v, 'f', decimals); }

} // namespace

// Works in three steps: rankings and counts are taken from the data, then the implications are
// built and cut, then the nine rows are filled from the same figures. Nothing is kept between
// calls, and the result holds copies of the texts, not pointers into the data.
MacroBrief macroBrief(const WorldMapData& d) {
    MacroBrief brief;
    const uint32_t primary = kTextPrimary.rgba(), accent = kAccent.rgba(), shortInk = kShort.rgba();

    std::vector<std::pair<QString, double>> risk;
    for (auto it = d.eventSeverity.constBegin(); it != d.eventSeverity.constEnd(); ++it)
        risk.emplace_back(it.key(), it.value());
    // Highest severity first, equal ones by country code. The hash has no fixed order, so without
    // the second key tied countries could change places from one build to another.
    std::sort(risk.begin(), risk.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    // Counts every country at 0.5 or more, not just the three that are printed; four or more turn
    // the RISK row to the short ink.
    const int hot = int(std::count_if(risk.begin(), risk.end(), [](const auto& r) { return r.second >= 0.5; }));

    double largest = 0;
    int nearFabs = 0;
    for (const Quake& q : d.quakes) {
        largest = std::max(largest, q.mag);
        // The quake is counted once however many fabs lie within the radius.
        if (feeds::siteWithin(d.fabs, q.lat, q.lon, 600.0))
            ++nearFabs;
    }
    int topCategory = 0;
    for (const Storm& s : d.storms)
        topCategory = std::max(topCategory, s.category);
    // Badges without data are left out. The pointers refer to d.cotBadges, which does not change
    // during this call, and are not passed on.
    std::vector<const CotBadge*> cot;
    for (const CotBadge& b : d.cotBadges)
        if (b.hasData)
            cot.push_back(&b);
    // Ranked by size whatever the sign: -0.40 comes before 0.30. The stable sort keeps the feed's
    // order among equals.
    std::stable_sort(cot.begin(), cot.end(), [](const CotBadge* a, const CotBadge* b) {
        return std::fabs(a->netRatio) > std::fabs(b->netRatio);
    });
    int comprehensive = 0;
    for (const Sanction& s : d.sanctionsByCountry)
        comprehensive += s.tier == QLatin1String("Comprehensive") ? 1 : 0;

    // Implications, in order, cut to the first three.
    if (const auto [quake, fab] = feeds::strongestQuakeNearFab(d, 5.0); quake)
        brief.implications.push_back(
            {tr_("M%1 quake near %2 fabs").arg(briefFixed(quake->mag, 1), feeds::siteLabel(*fab)),
             QStringLiteral("SOXX"), shortInk});
    // risk is sorted, so its front is the highest country. The percentage is cut, not rounded:
    // 0.678 reads 67. A country without an entry in countryEtf gets an empty ticker.
    if (!risk.empty() && risk.front().second >= 0.65)
        brief.implications.push_back(
            {tr_("%1 geopolitical risk %2%")
                 .arg(risk.front().first, QString::number(int(std::trunc(risk.front().second * 100)))),
             d.countryEtf.value(risk.front().first), accent});
    if (const Storm* s = feeds::stormNearEnergy(d))
        brief.implications.push_back(
            {tr_("Storm %1 near energy infra").arg(s->name.isEmpty() ? tr_("system") : s->name), QStringLiteral("CL"),
             accent});
    if (d.kpIndex >= 5)
        brief.implications.push_back({tr_("Geomagnetic storm Kp %1").arg(briefFixed(d.kpIndex, 1)), QString(), accent});
    // Each of the four rules adds at most one entry, so the cut only happens when all four hold,
    // and it then drops the geomagnetic one. The order of the rules above is thus their priority.
    if (brief.implications.size() > 3)
        brief.implications.resize(3);

    QString riskText;
    // Takes three countries or as many as there are. The two trailing spaces separate the entries
    // and also set off the hot count: severities of 0.72 and 0.65 give "AA 72  BB 65  " and then
    // "(2 hot)".
    for (size_t i = 0; i < std::min<size_t>(3, risk.size()); ++i)
        riskText +=
            QStringLiteral("%1 %2  ").arg(risk[i].first, QString::number(int(std::trunc(risk[i].second * 100))));
    if (hot >= 1)
        riskText += trCountArg("(%1 hot)", "(%1 hot)", hot);
    if (risk.empty())
        riskText = tr_("warming up");
    // No yield has been reported until the first rates reply gives one.
    const QString rates = std::isfinite(d.us10yPct)
                              ? QStringLiteral("10Y %1%  %2bp/5d")
                                    .arg(briefFixed(d.us10yPct, 2),
                                         briefFixed(d.us10y5dChangeBps, 0))
                              : tr_("warming up");
    // The third marker receives its own separator or nothing, so the line does not end in a loose
    // dot when no quake is near a fab. With no quakes the maximum shows the missing mark, because
    // the 0 that largest starts from is not a measurement.
    QString seismic =
        trCount("%1 quake \u00B7 max M%2%3", "%1 quakes \u00B7 max M%2%3", qint64(d.quakes.size()))
            .arg(QString::number(d.quakes.size()), d.quakes.empty() ? numtext::missing() : briefFixed(largest, 1),
                 nearFabs >= 1 ? QStringLiteral(" \u00B7 ") + tr_("%1 near fabs").arg(nearFabs) : QString());
    // Chained arg calls fill the lowest marker left, so the count has to come before the category.
    const QString storms =
        d.storms.empty()
            ? tr_("quiet")
            : trCount("%1 active \u00B7 max cat %2", "%1 active \u00B7 max cat %2", qint64(d.storms.size()))
                  .arg(d.storms.size())
                  .arg(topCategory);
    QString positioning;
    // The figure is cut from the absolute value and the sign is supplied from the ratio: -0.237
    // gives 23 with a minus sign.
    for (size_t i = 0; i < std::min<size_t>(3, cot.size()); ++i)
        positioning += QStringLiteral("%1 %2%  ")
                           .arg(cot[i]->root,
                                numtext::signedFigure(cot[i]->netRatio,
                                                      QString::number(int(std::trunc(std::fabs(cot[i]->netRatio) * 100)))));
    if (cot.empty())
        positioning = tr_("warming up");
    // Labels are string literals, so the pointers kept in BriefRow stay valid for the whole run.
    // The colour marks what needs attention: short ink for four hot countries or a comprehensive
    // sanction, accent for a quake near fabs, an active storm or a vessel near a chokepoint.
    brief.rows = {
        {"RISK", riskText, hot >= 4 ? shortInk : primary},
        {"RATES", rates, primary},
        {"SEISMIC", seismic, nearFabs >= 1 ? accent : primary},
        {"STORMS", storms, d.storms.empty() ? kBriefLabelGrey : accent},
        {"ENERGY", tr_("NG $%1 \u00B7 EU gas %2%").arg(briefFixed(d.henryHubUsd, 2), briefFixed(d.euGasFullPct, 0)),
         primary},
        {"CLIMATE",
         QStringLiteral("CO2 %1 %2 \u00B7 ENSO %3 \u00B7 Kp %4")
             .arg(briefFixed(d.co2Ppm, 0), numtext::signedFixed(d.co2YoyDelta, 1),
                  d.ensoLabel.isEmpty() ? QStringLiteral("\u2014") : d.ensoLabel, briefFixed(d.kpIndex, 1)),
         primary},
        {"POSITIONING", positioning, primary},
        {"MARITIME",
         trCount("%1 vessel \u00B7 %2 near chokepoints", "%1 vessels \u00B7 %2 near chokepoints", d.vessels.size())
             .arg(d.vessels.size())
             .arg(d.chokepointVesselCount),
         d.chokepointVesselCount >= 1 ? accent : primary},
        {"SANCTIONS",
         trCount("%1 jurisdiction \u00B7 %2 comprehensive", "%1 jurisdictions \u00B7 %2 comprehensive",
                 d.sanctionsByCountry.size())
             .arg(d.sanctionsByCountry.size())
             .arg(comprehensive),
         comprehensive >= 1 ? shortInk : primary},
    };
    return brief;
}

// Gas and ENSO figures do not open the strip by themselves; they appear once one of these three
// feeds has loaded.
bool hudShown(const WorldMapData& d) { return d.ratesLoaded || d.co2Loaded || d.spaceWxLoaded; }

// An item is guarded either by a finite test on its own figure or by its feed's loaded flag, so an
// absent figure leaves no gap and the following items move up.
std::vector<HudItem> hudItems(const WorldMapData& d) {
    std::vector<HudItem> out;
    const uint32_t primary = kTextPrimary.rgba();
    // Codes read alike on every desk (VIX, DXY, 2Y, CO2, ENSO, Kp); the labels in words are the desk's.
    const auto add = [&out](const QString& label, QString value, uint32_t color) {
        out.push_back({label, std::move(value), color});
    };
    if (std::isfinite(d.us10yPct))
        add(tr_("US 10Y"), briefFixed(d.us10yPct, 2) + QLatin1Char('%'), primary);
    // The sign is tested on the figure as shown with 0 decimals, not on the raw one, so that the
    // colour agrees with the number printed beside it.
    if (std::isfinite(d.us10y5dChangeBps))
        add(QStringLiteral("\u03945d"), briefFixed(d.us10y5dChangeBps, 0) + QStringLiteral("bp"),
            numtext::asShown(d.us10y5dChangeBps, 0) >= 0 ? kLong.rgba() : kShort.rgba());
    if (std::isfinite(d.us2yPct))
        add(QStringLiteral("2Y"), briefFixed(d.us2yPct, 2) + QLatin1Char('%'), primary);
    // Only a negative spread, an inverted curve, is coloured; a positive one stays in the plain
    // ink.
    if (std::isfinite(d.us2s10sBps))
        add(QStringLiteral("2s10s"), briefFixed(d.us2s10sBps, 0) + QStringLiteral("bp"),
            d.us2s10sBps < 0 ? kShort.rgba() : primary);
    if (std::isfinite(d.vix))
        add(QStringLiteral("VIX"), briefFixed(d.vix, 1), primary);
    if (std::isfinite(d.dxy))
        add(QStringLiteral("DXY"), briefFixed(d.dxy, 1), primary);
    // One feed carries both figures, so its flag adds the two items together.
    if (d.gasLoaded) {
        add(QStringLiteral("NG"), QLatin1Char('$') + briefFixed(d.henryHubUsd, 2), 0xFFFFC86A);
        add(tr_("EU GAS"), briefFixed(d.euGasFullPct, 0) + QLatin1Char('%'), 0xFF9AC8FF);
    }
    if (d.co2Loaded)
        add(QStringLiteral("CO2"),
            QStringLiteral("%1ppm %2").arg(briefFixed(d.co2Ppm, 0), numtext::signedFixed(d.co2YoyDelta, 1)), 0xFF9AD0B0);
    if (d.ensoLoaded) {
        // The upper-case copy serves the comparison alone, which makes the match independent of
        // case; the strip prints the label as it came.
        const QString upper = d.ensoLabel.toUpper();
        add(QStringLiteral("ENSO"), QStringLiteral("%1 %2").arg(d.ensoLabel, briefFixed(d.ensoOni, 2)),
            upper.contains(QLatin1String("NINO"))   ? 0xFFFF9A6A
            : upper.contains(QLatin1String("NINA")) ? 0xFF8AC8FF
                                                    : primary);
    }
    // Two steps: 5 and above red, the limit at which the brief adds its geomagnetic implication,
    // then 4 up to 5 in the accent.
    if (d.spaceWxLoaded)
        add(QStringLiteral("Kp"), briefFixed(d.kpIndex, 1),
            d.kpIndex >= 5   ? 0xFFFF6A6A
            : d.kpIndex >= 4 ? kAccent.rgba()
                             : 0xFFB0C0FF);
    return out;
}

// Always gives six rows in this order, with a dash in place of a lacking figure, so the drawer's
// layout does not depend on the country.
std::vector<BriefRow> countryMacroRows(const Macro& m, uint32_t ink) {
    const QString none = QStringLiteral("\u2014");
    // A GDP or a head count of 0 is no country's figure; a rate of 0.0 % is a measured one.
    const auto money = [&none](double v) { return v > 0 ? dense::fmtCompactDollars(v) : none; };
    // NaN is what marks a missing rate here, and 0.0 passes as "0.0%". In money NaN fails the test
    // v > 0, so it too ends as a dash.
    const auto pct = [&none](double v) {
        return std::isfinite(v) ? numtext::number(v, 'f', 1) + QLatin1Char('%') : none;
    };
    // QT_TR_NOOP only marks the label for the translation tools and leaves the English literal in
    // place.
    return {
        {QT_TR_NOOP("GDP"), money(m.gdpUsd), ink},
        {QT_TR_NOOP("GDP / capita"), money(m.gdpPerCap), ink},
        {QT_TR_NOOP("Population"), m.population > 0 ? dense::fmtCompactCount(m.population) : none, ink},
        {QT_TR_NOOP("CPI YoY"), pct(m.cpiYoy), ink},
        {QT_TR_NOOP("Unemployment"), pct(m.unempPct), ink},
        {QT_TR_NOOP("Debt / GDP"), pct(m.debtGdp), ink},
    };
}

} // namespace quorvane::worldmap
