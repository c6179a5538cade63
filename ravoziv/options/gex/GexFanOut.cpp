// The gamma fan-out; see GexFanOut.h.
#include "options/gex/GexFanOut.h"

#include "chart/Chart.h"
#include "chart/ChartGexData.h"
#include "chart/ChartLayerList.h"
#include "core/Translation.h"
#include "data/gamma/GexPayload.h"
#include "data/gamma/GexSymbol.h"
#include "options/gex/GexProfileWindow.h"
#include "orderflow/LadderGammaTarget.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "studies/StudyMarketFeed.h"

#include <QDateTime>
#include <QWidget>

namespace quorvane {
namespace {

// Copies one cache to many surfaces, looking up each surface's own symbol through gexSymbolFor.
// Lookups use QHash-style value(), so a symbol with no entry yields empty data, and setting that
// is what clears the surface. Charts and gamma panels have a helper each, shared by the primary
// surface and the extra ones, while ladders, footprints and TPO windows take the levels only, plus
// a status for the primary ladder. Charts can also pass their gamma on to the studies feed.
QString gexFanStatus(const GexFanOutHooks& hooks, const QString& g) {
    if (!hooks.statusFor || g.isEmpty())
        return {};
    const QString s = hooks.statusFor(g);
    // An empty status is returned as it is and never goes through translation.
    return s.isEmpty() ? s : tr_(s);
}

void gexFanChart(const GexCache& c, Chart* chart, const GexFanOutHooks& hooks, bool withStatus) {
    const QString symbol = chart->symbol();
    const QString g = gexSymbolFor(symbol);
    const QList<RavozivGexLevel> levels = c.gexLevelCache.value(g);
    const QList<GexStrike> strikes = c.gexStrikeCache.value(g);
    const GexSummary summary = c.gexSummaryCache.value(g);
    chart->layers().get<ChartGexData>().setLevels(levels);
    // Only the primary chart gets a status; on an extra chart the status is left untouched rather
    // than cleared.
    if (withStatus)
        chart->layers().get<ChartGexData>().setStatus(gexFanStatus(hooks, g));
    chart->layers().get<ChartGexData>().setStrikes(strikes);
    chart->layers().get<ChartGexData>().setPriors(c.gexPriorCache.value(g));
    chart->layers().get<ChartGexData>().setTopStrikes(c.gexTopStrikeCache.value(g));
    chart->layers().get<ChartGexData>().setSummary(summary);
    // Published under the chart's symbol, not the gamma symbol used for the lookups. A nowMs of 0
    // means the current wall-clock time.
    if (hooks.publishToStudies)
        studies::StudyMarketFeed::instance().publishGamma(
            symbol, strikes, levels, summary, hooks.nowMs > 0 ? hooks.nowMs : QDateTime::currentMSecsSinceEpoch());
}

void gexFanPanel(const GexCache& c, GexProfileWindow* panel, const GexFanOutHooks& hooks) {
    const QString g = gexSymbolFor(panel->symbol());
    panel->setProfile(c.gexStrikeCache.value(g), c.gexLevelCache.value(g), gexFanStatus(hooks, g));
    panel->setSummary(c.gexSummaryCache.value(g));
    panel->setWallTrail(c.gexWallTrailCache.value(g));
    panel->setPriors(c.gexPriorCache.value(g));
    panel->setMaxChange(c.gexMaxChangeCache.value(g));
    panel->setTopStrikes(c.gexTopStrikeCache.value(g));
    panel->setPositioning(c.gexPositioningCache.value(g));
    panel->setProjection(c.gexProjectionCache.value(g));
    panel->setSessionPath(c.gexSessionPathCache.value(g));
}

} // namespace

void applyGexToSurfaces(const GexCache& c, const GexSurfaceSet& s, const GexFanOutHooks& hooks) {
    if (s.primaryChart)
        gexFanChart(c, s.primaryChart, hooks, true);
    if (s.primaryDom) {
        const QString g = gexSymbolFor(s.primaryDom->symbol());
        s.primaryDom->setGexLevels(c.gexLevelCache.value(g));
        s.primaryDom->setGexStatus(gexFanStatus(hooks, g));
    }
    for (FootprintV2Window* f : s.footprints)
        if (f)
            f->setGexLevels(c.gexLevelCache.value(gexSymbolFor(f->symbol())));
    for (TpoV2Window* t : s.tpos)
        if (t)
            t->setGexLevels(c.gexLevelCache.value(gexSymbolFor(t->symbol())));
    for (const GexSurfaceSet::Extra& e : s.extras) {
        if (!e.widget)
            continue;
        // The kind string picks the branch and the cast then confirms the widget's type, so an
        // entry whose kind and widget disagree is skipped instead of being misread.
        if (e.kind == QLatin1String("gexProfile")) {
            if (auto* panel = qobject_cast<GexProfileWindow*>(e.widget))
                gexFanPanel(c, panel, hooks);
        } else if (e.kind == QLatin1String("domV2")) {
            // An extra ladder receives levels but no status, unlike the primary one.
            if (auto* dom = dynamic_cast<LadderGammaTarget*>(e.widget))
                dom->setGexLevels(c.gexLevelCache.value(gexSymbolFor(dom->symbol())));
        } else if (e.kind == QLatin1String("chartV3")) {
            if (auto* chart = dynamic_cast<Chart*>(e.widget))
                gexFanChart(c, chart, hooks, false);
        }
    }
    if (s.primaryPanel)
        gexFanPanel(c, s.primaryPanel, hooks);
}

QString gexNarratorSymbol(Chart* chart, const QString& busSymbol) {
    // In Qt isVisible is also false when a parent is hidden, so a chart on a hidden page gives way
    // to the bus symbol.
    if (chart && chart->widget()->isVisible() && !chart->symbol().isEmpty())
        return chart->symbol();
    return busSymbol;
}

} // namespace quorvane
