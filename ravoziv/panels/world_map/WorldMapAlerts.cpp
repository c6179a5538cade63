// See WorldMapAlerts.h.
#include "panels/world_map/WorldMapAlerts.h"

#include "core/Translation.h"
#include "core/numtext.h"

#include <algorithm>
#include <cmath>

namespace quorvane::worldmap {

// The key is recorded before the toast is queued and is not removed with it. A toast that was
// pushed out by the cap, expired or cleared therefore does not come back.
void AlertBook::fire(const QString& key, AlertToast toast) {
    if (!m_fired.insert(key).second)
        return;
    m_toasts.push_back(std::move(toast));
    // New toasts go to the back, so the front is the oldest and goes first.
    while (m_toasts.size() > kMaxToasts)
        m_toasts.erase(m_toasts.begin());
}

// The toasts live a few seconds, so their texts are put in the trader's language as they fire;
// the keys that keep one event from firing twice stay English.
void AlertBook::evaluate(const WorldMapData& d, qint64 nowMs) {
    // The order of the rules decides who survives the cap of five: a later rule's toasts push out
    // those of an earlier one. Quakes are keyed by their time alone, so two with the same timeMs
    // raise one toast.
    for (const Quake& q : d.quakes)
        if (q.mag >= 6)
            fire(QStringLiteral("eq:%1").arg(q.timeMs), {tr_("M%1 earthquake").arg(numtext::number(q.mag, 'f', 1)),
                                                         tr_("major seismic event"), QString(), 0xFFFF6B35, nowMs});
    for (const Storm& s : d.storms)
        if (s.category > 2) {
            // The key holds only the name: a storm that grows from category 3 to 5 does not fire
            // again, and unnamed storms share the key "st:Storm".
            const QString name = s.name.isEmpty() ? QStringLiteral("Storm") : s.name;
            fire(QStringLiteral("st:%1").arg(name),
                 {tr_("%1 \u00B7 cat %2").arg(s.name.isEmpty() ? tr_("Storm") : s.name, QString::number(s.category)),
                  tr_("energy infra risk"), QStringLiteral("CL"), 0xFFEF4444, nowMs});
        }
    // changePct is a fraction: 0.031 passes the 0.025 limit and is shown as 3.1%. A later move the
    // other way in the same symbol meets the used key.
    for (const IndexQuote& q : d.indexQuotes)
        if (q.valid && q.category == QLatin1String("EQUITY") && std::fabs(q.changePct) >= 0.025)
            fire(QStringLiteral("ix:%1").arg(q.symbol),
                 {QStringLiteral("%1 %2%").arg(q.symbol, numtext::signedFixed(q.changePct * 100, 1)), tr_("equity index move"),
                  q.symbol, q.changePct >= 0 ? 0xFF3B82F6u : 0xFFEF4444u, nowMs});
    // The finite test keeps out a change that is not known yet. Colours run opposite to the index
    // rule: a rise in yield takes the red that a falling index gets.
    const double move = d.us10y5dChangeBps;
    if (d.ratesLoaded && std::isfinite(move) && std::fabs(move) >= 12)
        fire(QStringLiteral("y10"), {QStringLiteral("US 10Y %1bp").arg(numtext::signedFixed(move, 0)), tr_("duration repricing"),
                                     QStringLiteral("ZN"), move >= 0 ? 0xFFEF4444u : 0xFF3B82F6u, nowMs});
    // Countries in code order, so which ones survive a crowded run does not depend on hashing.
    QStringList codes = d.eventSeverity.keys();
    // With seven countries at 0.85 or more, the last five codes in the alphabet are the ones left.
    std::sort(codes.begin(), codes.end());
    for (const QString& code : codes) {
        const double severity = d.eventSeverity.value(code);
        if (severity >= 0.85)
            fire(QStringLiteral("ge:%1").arg(code),
                 {tr_("%1 geopolitical risk %2%").arg(code, numtext::number(severity * 100, 'f', 0)),
                  tr_("geopolitical alert"), d.countryEtf.value(code), 0xFFFF6B35, nowMs});
    }
}

// The comparison is strict: a toast aged exactly 20000 ms stays and one aged 20001 goes. nowMs has
// to come from the same clock as the one passed to evaluate.
void AlertBook::expire(qint64 nowMs) {
    m_toasts.erase(std::remove_if(m_toasts.begin(), m_toasts.end(),
                                  [nowMs](const AlertToast& t) { return nowMs - t.createdMs > kToastLifeMs; }),
                   m_toasts.end());
}

} // namespace quorvane::worldmap
