// See WorldMapSignals.h.
#include "panels/world_map/WorldMapSignals.h"

#include <algorithm>
#include <cmath>

#include "core/Translation.h"
#include "core/TranslationPlurals.h"
#include "core/numtext.h"
#include "panels/world_map/WorldMapParsers.h"

namespace quorvane::worldmap {

// Works from d alone and keeps nothing between calls. The positioning rule can add one signal per
// badge, the other rules at most one each. Each rule turns its own reading into a whole score
// under its own cap, so unlike measures can share one sort, and the cut to kMaxSignals comes last
// so that it drops the weakest.
std::vector<Signal> rankedSignals(const WorldMapData& d) {
    std::vector<Signal> out;
    for (const CotBadge& b : d.cotBadges) {
        if (!b.hasData || std::fabs(b.netRatio) < 0.12)
            continue;
        const bool longSide = b.netRatio >= 0;
        // Two points per percent: a ratio of -0.25 reads 25%, scores 50 and points short. The cap
        // of 99 holds from about 0.495 up.
        out.push_back({(longSide ? tr_("%1 positioning net-long") : tr_("%1 positioning net-short")).arg(b.root),
                       tr_("%1% of open interest").arg(numtext::number(std::fabs(b.netRatio) * 100, 'f', 0)), b.root,
                       std::min(int(std::floor(std::fabs(b.netRatio) * 200)), 99), longSide ? 1 : -1});
    }
    QString topCode;
    // Starts below zero so that a severity of 0 still counts as a maximum. With no entries top
    // stays at -1 and fails the test below, so the empty code is never looked up. On a tie the
    // first one met stays.
    double top = -1;
    for (auto it = d.eventSeverity.constBegin(); it != d.eventSeverity.constEnd(); ++it)
        if (it.value() > top) {
            top = it.value();
            topCode = it.key();
        }
    if (top >= 0.5) {
        // A country without an ETF gives an empty string here, which drops the dot from the detail
        // and leaves the signal without an instrument.
        const QString etf = d.countryEtf.value(topCode);
        out.push_back(
            {tr_("%1 geopolitical risk elevated").arg(topCode),
             tr_("geopolitical severity %1%%2")
                 .arg(numtext::number(top * 100, 'f', 0), etf.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + etf),
             etf, std::min(int(std::floor(top * 99)), 95), 0});
    }
    // fab is read only when quake is set, so the two must come back as a pair. Magnitude 5.0
    // scores 75; 7.0 would give 105 and is held at 96.
    if (const auto [quake, fab] = feeds::strongestQuakeNearFab(d, 4.5); quake)
        out.push_back({tr_("M%1 seismic near fab cluster").arg(numtext::number(quake->mag, 'f', 1)),
                       tr_("%1 · supply-chain risk").arg(feeds::siteLabel(*fab)), QStringLiteral("SOXX"),
                       std::min(int(std::floor(quake->mag * 15)), 96), 0});
    if (const Storm* s = feeds::stormNearEnergy(d))
        out.push_back({tr_("Storm %1 threatens energy infra").arg(s->name.isEmpty() ? tr_("system") : s->name),
                       tr_("refineries / LNG in track · crude+gas"), QStringLiteral("CL"), 74, 1});
    // A fill of exactly 0 raises nothing, even once loaded. At 30% full the score is floor(15 / 45
    // * 70) + 20 = 43, and it climbs towards 90 as storage empties.
    if (d.gasLoaded && d.euGasFullPct > 0 && d.euGasFullPct < 45)
        out.push_back({tr_("EU gas storage low"),
                       tr_("%1% full \u00B7 heating-season risk").arg(numtext::number(d.euGasFullPct, 'f', 0)),
                       QStringLiteral("NG"), int(std::floor((45 - d.euGasFullPct) / 45 * 70)) + 20, 1});
    // Whole-number division: 400 vessels give 400 / 40 + 30 = 40, and the cap of 72 is reached at
    // 1680.
    if (d.chokepointVesselCount > 350)
        out.push_back({tr_("Vessels massing at chokepoints"),
                       trCountArg("%1 ship near 7 straits \u00B7 freight", "%1 ships near 7 straits \u00B7 freight",
                                  d.chokepointVesselCount),
                       QStringLiteral("CL"), std::min(d.chokepointVesselCount / 40 + 30, 72), 0});
    const double change = d.us10y5dChangeBps;
    // An infinite change would pass the 8 bp test and then break the conversion to int, hence the
    // finite check. A rise of 10 bp scores 44 and points short, because Treasury prices fall as
    // yields rise.
    if (d.ratesLoaded && std::isfinite(change) && std::fabs(change) >= 8)
        out.push_back({tr_("10Y yield %1%2bp over 5d")
                           .arg(change >= 0 ? QStringLiteral("+") : QString(), numtext::number(change, 'f', 0)),
                       tr_("duration repricing \u00B7 Treasuries"), QStringLiteral("ZN"),
                       std::min(int(std::floor(std::fabs(change) * 2)) + 24, 82), change >= 0 ? -1 : 1});
    if (d.spaceWxLoaded && d.kpIndex >= 5)
        out.push_back({tr_("Geomagnetic storm Kp %1").arg(numtext::number(d.kpIndex, 'f', 1)),
                       tr_("grid / satellite / GPS stress"), QString(), std::min(int(std::floor(d.kpIndex * 11)), 70),
                       0});
    // The sort is not stable, so signals with equal scores may come out in either order.
    std::sort(out.begin(), out.end(), [](const Signal& a, const Signal& b) { return a.score > b.score; });
    if (out.size() > kMaxSignals)
        out.resize(kMaxSignals);
    return out;
}

} // namespace quorvane::worldmap
