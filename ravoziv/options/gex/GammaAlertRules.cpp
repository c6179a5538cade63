// The gamma and level alert decisions; see GammaAlertRules.h.
#include "options/gex/GammaAlertRules.h"

#include "market/FuturesSymbols.h"

#include <cmath>

namespace quorvane {
namespace {

// Keeps at most one automatic alert per symbol and armed kind in a plain alert list, recognised by
// its symbol and note text. Placing compares a level's price with the price last placed, retiring
// counts the replies in a row that lack the level, and disarming drops the symbol's alerts by note
// prefix. Retiring and disarming also forget the placed price, which is what lets the same level
// be armed again later.
double gammaRuleFirstPrice(const QList<RavozivGexLevel>& levels, int kind) {
    for (const RavozivGexLevel& l : levels)
        if (l.kind == kind)
            return l.price;
    return 0;
}

// Removes, from the last alert to the first, every alert of the symbol with exactly that note.
int gammaRuleRemoveNote(QList<PriceAlert>& alerts, const QString& symbol, const QString& note) {
    int removed = 0;
    // Walking backwards keeps removeAt from shifting rows that are still to be visited.
    for (qsizetype i = alerts.size() - 1; i >= 0; --i) {
        if (alerts[i].symbol == symbol && alerts[i].note == note) {
            alerts.removeAt(i);
            ++removed;
        }
    }
    return removed;
}

} // namespace

const QList<GammaArmKind>& gammaArmKinds() {
    static const QList<GammaArmKind> kinds = {{0, "CALL WALL"}, {1, "PUT WALL"}, {2, "ZERO-G"}, {5, "EM+"}, {6, "EM-"}};
    return kinds;
}

QString gammaAutoNote(const GammaArmKind& kind) {
    return QString::fromUtf8("\u03b3-auto %1").arg(QLatin1String(kind.label));
}

int syncGammaAlerts(const QString& symbol, const QList<RavozivGexLevel>& levels, double spot, GammaAlertMemory& memory,
                    QList<PriceAlert>& alerts) {
    // Written as a negation so that a NaN spot is turned away along with zero and negative ones.
    if (levels.isEmpty() || !(spot > 0))
        return 0;
    // The tolerance is 0.04 % of spot: at 5000 it is 2 points, so a wall placed at 5050 stays put
    // at 5051 and is replaced at 5053.
    const double tolerance = spot * 0.0004;
    QHash<int, double>& placed = memory.armedPrices[symbol];
    int added = 0;
    for (const GammaArmKind& k : gammaArmKinds()) {
        const double w = gammaRuleFirstPrice(levels, k.kind);
        if (!(w > 0))
            continue;
        // The remembered price decides, not the alert list, so an alert deleted by hand stays gone
        // until its level moves by the tolerance or its price is forgotten.
        const double known = placed.value(k.kind, 0);
        if (known > 0 && std::fabs(known - w) < tolerance)
            continue;
        const QString note = gammaAutoNote(k);
        gammaRuleRemoveNote(alerts, symbol, note);
        PriceAlert a;
        a.symbol = symbol;
        // A level exactly at spot counts as above.
        a.op = w < spot ? PriceAlert::Op::Below : PriceAlert::Op::Above;
        a.threshold = w;
        a.note = note;
        a.cooldownSec = 600;
        alerts.append(a);
        placed.insert(k.kind, w);
        ++added;
    }
    return added;
}

QStringList retireVanishedGammaAlerts(const QString& symbol, const QList<RavozivGexLevel>& levels,
                                      GammaAlertMemory& memory, QList<PriceAlert>& alerts) {
    QStringList retired;
    QSet<int> present;
    for (const RavozivGexLevel& l : levels)
        if (l.price > 0)
            present.insert(l.kind);
    QHash<int, int>& misses = memory.missCounts[symbol];
    for (const GammaArmKind& k : gammaArmKinds()) {
        if (present.contains(k.kind)) {
            misses.remove(k.kind);
            continue;
        }
        const int g = misses.value(k.kind, 0);
        const QString note = gammaAutoNote(k);
        bool found = false;
        for (const PriceAlert& a : alerts)
            found = found || (a.symbol == symbol && a.note == note);
        if (!found) {
            misses.remove(k.kind);
            continue;
        }
        // The count found is 0, then 1, then 2: the first two misses only raise it, and the third
        // falls through to the removal.
        if (g < 2) {
            misses.insert(k.kind, g + 1);
            continue;
        }
        gammaRuleRemoveNote(alerts, symbol, note);
        memory.armedPrices[symbol].remove(k.kind);
        misses.remove(k.kind);
        retired.append(QLatin1String(k.label));
    }
    // The reference into missCounts is dead after this removal, so it has to stay the last step.
    if (misses.isEmpty())
        memory.missCounts.remove(symbol);
    return retired;
}

int disarmGammaAlerts(const QString& symbol, GammaAlertMemory& memory, QList<PriceAlert>& alerts) {
    memory.armedPrices.remove(symbol);
    int removed = 0;
    const QString prefix = QString::fromUtf8("\u03b3-auto");
    for (qsizetype i = alerts.size() - 1; i >= 0; --i) {
        if (alerts[i].symbol == symbol && alerts[i].note.startsWith(prefix)) {
            alerts.removeAt(i);
            ++removed;
        }
    }
    return removed;
}

} // namespace quorvane
