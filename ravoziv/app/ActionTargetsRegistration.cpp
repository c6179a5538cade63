// The chart, ladder, TPO and footprint hooks of the action commands; see
// ActionTargetsRegistration.h.
#include "app/ActionTargetsRegistration.h"

#include "chart/ChartParts.h"
#include "chart/FilingEventsLayer.h"
#include "chart/ChartLayerList.h"
#include "chart/ChartView.h"
#include "chart/ChartStudies.h"
#include "chart/ChartDrawingTools.h"
#include "orderflow/DomDocks.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "shell/AppCore.h"
#include "shell/commands/ActionTargets.h"

namespace quorvane {

namespace {

// Fills the core's ActionTargets with callbacks, so that commands given only a QWidget can work on
// a chart, a TPO window or a footprint window. The chart hooks each pass their widget through
// atrChart, whose dynamic_cast yields null for a null widget or another kind, and then do nothing
// or return an empty value. The TPO and footprint commands come from a table whose rows build a
// class name paired with a checked call, stored under the command id. registerActionTargets ties
// both together and leaves the ladder's hooks to registerLadderActionTargets.
ChartParts* atrChart(QWidget* w) { return dynamic_cast<ChartParts*>(w); }

// The TPO and footprint windows' commands, each on the focused window of its class.
template <typename Panel>
ActionTargets::PanelAction atrOn(const char* className, void (*run)(Panel&)) {
    // The lambda copies the plain function pointer, so the action stays valid after atrOn returns.
    // The cast is repeated at run time, so a null widget or one of another class is ignored.
    return {QByteArray(className), [run](QWidget* w) {
                if (auto* p = qobject_cast<Panel*>(w))
                    run(*p);
            }};
}

// These spell namespace and class as Qt's meta-object reports them. The compiler does not check
// the text, so renaming either class means changing it here too.
constexpr const char* kAtrTpo = "quorvane::TpoV2Window";
constexpr const char* kAtrFootprint = "quorvane::FootprintV2Window";

struct AtrFlowCommand {
    const char* id;
    // A maker rather than a finished action: rows for different Panel types share one type, and
    // the table holds only pointers.
    ActionTargets::PanelAction (*make)();
};

const AtrFlowCommand kAtrFlowCommands[] = {
    {"panel.tpo.cycleRenderMode",
     [] {
         return atrOn<TpoV2Window>(kAtrTpo, [](TpoV2Window& t) {
             // Steps 0 to 1, 1 to 2, and 2 or any other value back to 0.
             const int next = t.renderMode() == 0 ? 1 : t.renderMode() == 1 ? 2 : 0;
             t.setRenderMode(TpoV2Window::RenderMode(next));
         });
     }},
    {"panel.tpo.toggleGex",
     [] { return atrOn<TpoV2Window>(kAtrTpo, [](TpoV2Window& t) { t.setGexEnabled(!t.gexEnabled()); }); }},
    {"panel.tpo.compositeMore",
     [] {
         return atrOn<TpoV2Window>(kAtrTpo, [](TpoV2Window& t) { t.setCompositeSessions(t.compositeSessions() + 1); });
     }},
    {"panel.tpo.compositeFewer",
     [] {
         return atrOn<TpoV2Window>(kAtrTpo, [](TpoV2Window& t) { t.setCompositeSessions(t.compositeSessions() - 1); });
     }},
    {"panel.footprint.toggleNumbersOnly",
     [] {
         return atrOn<FootprintV2Window>(kAtrFootprint,
                                         [](FootprintV2Window& f) { f.setNumbersOnlyMode(!f.numbersOnly()); });
     }},
    {"panel.footprint.toggleGex",
     [] {
         return atrOn<FootprintV2Window>(kAtrFootprint, [](FootprintV2Window& f) { f.setGexEnabled(!f.gexEnabled()); });
     }},
};

} // namespace

void registerActionTargets(AppCore& core) {
    ActionTargets& t = ActionTargets::of(core);
    t.chartSymbol = [](QWidget* w) { return atrChart(w) ? atrChart(w)->symbol() : QString(); };
    t.chartTimeframe = [](QWidget* w) { return atrChart(w) ? atrChart(w)->timeframe() : QString(); };
    t.chartSetTimeframe = [](QWidget* w, const QString& tf) {
        if (ChartParts* c = atrChart(w))
            c->setTimeframe(tf);
    };
    t.chartSetScaleLocked = [](QWidget* w, bool locked) {
        if (ChartParts* c = atrChart(w))
            c->view().setScaleLocked(locked);
    };
    t.chartResetView = [](QWidget* w) {
        if (ChartParts* c = atrChart(w))
            c->view().resetView();
    };
    t.chartCopySnapshot = [](QWidget* w) {
        if (ChartParts* c = atrChart(w))
            c->copySnapshotToClipboard();
    };
    t.chartFilingEvents = [](QWidget* w, const QString& key, const QList<ActionTargets::FilingMark>& marks) {
        ChartParts* c = atrChart(w);
        if (!c)
            return;
        // Marks are copied field by field into the chart's own event type, in order. An empty list
        // still reaches setSource, with its key.
        QList<ChartFilingEvent> events;
        events.reserve(marks.size());
        for (const ActionTargets::FilingMark& m : marks)
            events.append({m.startMs, m.endMs, m.kind});
        c->layers().get<FilingEventsLayer>().setSource(key, events);
    };
    t.chartExportStudyTemplate = [](QWidget* w) {
        return atrChart(w) ? atrChart(w)->studies().exportStudyTemplate() : QByteArray();
    };
    t.chartImportStudyTemplate = [](QWidget* w, const QByteArray& bytes, QString* error) {
        ChartParts* c = atrChart(w);
        QString why;
        // Without a chart the import is skipped, the result is false and the reason stays empty.
        const bool ok = c && c->studies().importStudyTemplate(bytes, why);
        if (error)
            *error = why;
        return ok;
    };
    t.chartSetDrawTool = [](QWidget* w, int tool) {
        // The number is cast without a mapping, so callers and ChartDrawTool must agree on the
        // values.
        if (ChartParts* c = atrChart(w))
            c->drawings().setDrawTool(ChartDrawTool(tool));
    };
    registerLadderActionTargets(t);
    for (const AtrFlowCommand& c : kAtrFlowCommands)
        t.panelActions.insert(QString::fromLatin1(c.id), c.make());
}

} // namespace quorvane
