// The gamma alerts on the alerts model; see GammaAlertSync.h.
#include "options/gex/GammaAlertSync.h"

#include "chart/ChartDrawings.h"
#include "core/Logging.h"
#include "core/Translation.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/AlertsWiring.h"
#include "options/gex/GexFetchCycle.h"
#include "shell/ShellHost.h"

#include <QSet>
#include <QStatusBar>

namespace quorvane::gammaalerts {

// Runs the list-based alert rules against the live alerts model. applyToModel copies the simple
// alerts out, lets a rule edit the copy, and writes the difference back as removed and added rows.
// Placing, retiring and disarming go through it and then refresh the chart's alert lines, the
// first two only when something changed. Gamma replies for the book rules take a separate path,
// straight to the alerts window.
template <typename Rule>
void applyToModel(AlertsModel& model, Rule rule) {
    QList<PriceAlert> list;
    for (const AlertEntry& e : model.entries()) {
        // Entries skipped here never reach the rule and never enter `before`, so the write-back
        // cannot remove them.
        if (AlertEntry::isBookAlert(e) || !e.conditions.isEmpty() || e.op > AlertEntry::Below)
            continue;
        PriceAlert a;
        a.id = e.id;
        a.symbol = e.symbol;
        a.op = e.op == AlertEntry::Below ? PriceAlert::Op::Below : PriceAlert::Op::Above;
        a.threshold = e.threshold;
        a.armed = e.armed;
        a.fired = e.fired;
        a.note = e.note;
        a.cooldownSec = e.cooldownSecs;
        a.timeframe = e.timeframe;
        list.append(a);
    }
    QSet<QString> before;
    for (const PriceAlert& a : list)
        before.insert(a.id);
    rule(list);
    // An id missing from this set was dropped by the rule. Alerts the rule appended have no id yet
    // and are handled by the second loop.
    QSet<QString> kept;
    for (const PriceAlert& a : list)
        if (!a.id.isEmpty())
            kept.insert(a.id);
    // From the last row up, since each removal shifts the rows below it.
    for (int row = model.count() - 1; row >= 0; --row)
        if (const AlertEntry* e = model.entryAt(row); e && before.contains(e->id) && !kept.contains(e->id))
            model.removeAlert(row);
    for (const PriceAlert& a : list) {
        // Changes a rule makes to an alert that already has an id are not written back. A rule
        // must remove the alert and append a new one, as syncGammaAlerts does when a level moves.
        if (!a.id.isEmpty())
            continue;
        AlertEntry e;
        e.symbol = a.symbol;
        e.op = a.op == PriceAlert::Op::Below ? AlertEntry::Below : AlertEntry::Above;
        e.threshold = a.threshold;
        e.note = a.note;
        e.cooldownSecs = a.cooldownSec;
        model.addAlert(e);
    }
}

int syncSymbol(ShellHost& window, const QString& s, const GexCache& cache, GammaAlertMemory& memory) {
    const QList<RavozivGexLevel> levels = cache.gexLevelCache.value(s);
    const double spot = cache.gexSummaryCache.value(s).spot;
    // Checked before ensureModel, so a symbol without cached gamma does not bring the alerts panel
    // into being.
    if (levels.isEmpty() || !(spot > 0))
        return 0;
    AlertsModel* model = AlertsWiring::of(window)->ensureModel();
    if (!model)
        return 0;
    int added = 0;
    applyToModel(*model, [&](QList<PriceAlert>& list) { added = syncGammaAlerts(s, levels, spot, memory, list); });
    if (added > 0)
        pushAlertLinesToChart(window);
    return added;
}

QStringList retireVanished(ShellHost& window, const QString& s, const QList<RavozivGexLevel>& levels,
                           GammaAlertMemory& memory) {
    QStringList retired;
    // Without a model the rule does not run at all, so the miss counts stand still as well.
    AlertsModel* model = AlertsWiring::of(window)->model();
    if (!model)
        return retired;
    applyToModel(*model,
                 [&](QList<PriceAlert>& list) { retired = retireVanishedGammaAlerts(s, levels, memory, list); });
    for (const QString& label : retired) {
        if (QStatusBar* bar = window.statusBar())
            bar->showMessage(tr_("\u03b3-auto %1 retired for %2 \u2014 level no longer published; re-arms if it returns")
                                 .arg(label, s),
                             6000);
        logFormatted(LogLevel::Info, "gamma alerts: retired stale {} row for {} (3 fresh payloads without the level)",
                     label.toStdString(), s.toStdString());
    }
    if (!retired.isEmpty())
        pushAlertLinesToChart(window);
    return retired;
}

int disarm(ShellHost& window, const QString& s, GammaAlertMemory& memory) {
    int removed = 0;
    AlertsModel* model = AlertsWiring::of(window)->model();
    if (!model) {
        // There are no alerts to remove without a model, but the prices must still go: otherwise
        // arming the symbol again would find them within tolerance and place nothing.
        memory.armedPrices.remove(s);
        return 0;
    }
    applyToModel(*model, [&](QList<PriceAlert>& list) { removed = disarmGammaAlerts(s, memory, list); });
    pushAlertLinesToChart(window);
    return removed;
}

void deliverBookReply(ShellHost& window, const GexBookSnapshot& reply) {
    AlertsWiring* wiring = AlertsWiring::of(window);
    AlertsWindow* alerts = wiring->alertsWindow();
    AlertsModel* model = wiring->model();
    if (!alerts || !model)
        return;
    // Several armed symbols can share one gamma symbol. Each gets its own snapshot, under the name
    // its rule uses rather than the reply's.
    for (const QString& symbol : model->armedBookSymbols()) {
        if (gexSymbolFor(symbol) != reply.symbol)
            continue;
        BookSnapshot s;
        s.symbol = symbol;
        s.asOfMs = reply.updatedMs;
        s.receivedMs = reply.receivedMs;
        s.regime = reply.regime;
        s.totalGex = reply.totalGex;
        s.hasTotalGex = reply.hasTotalGex;
        s.callWall = reply.callWall;
        s.putWall = reply.putWall;
        s.zeroGamma = reply.flip;
        s.zeroDteShare = reply.zeroDtePct;
        alerts->onGammaBook(s);
    }
}

} // namespace quorvane::gammaalerts
