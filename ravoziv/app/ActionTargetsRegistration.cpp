// The chart, ladder, TPO and footprint hooks of the action commands; see
// ActionTargetsRegistration.h.
#include "app/ActionTargetsRegistration.h"

#include "chart/ChartCanvasV3.h"
#include "chart/ChartCanvasV3View.h"
#include "chart/ChartCanvasV3Studies.h"
#include "chart/ChartCanvasV3Drawings.h"
#include "chart/ChartCanvasV3Marks.h"
#include "orderflow/DomV2Window.h"
#include "orderflow/footprint/FootprintV2Window.h"
#include "orderflow/tpo/TpoV2Window.h"
#include "shell/AppCore.h"
#include "shell/commands/ActionTargets.h"

namespace quorvane {

namespace {

ChartCanvasV3* atrChart(QWidget* w) { return qobject_cast<ChartCanvasV3*>(w); }
DomV2Window* atrLadder(QWidget* w) { return qobject_cast<DomV2Window*>(w); }

struct AtrLadderKey {
    const char* id;
    bool (*run)(DomV2Window&);
};

constexpr AtrLadderKey kAtrLadderKeys[] = {
    {"trade.dom.buyBid", [](DomV2Window& d) { return d.kbBuyBid(); }},
    {"trade.dom.sellAsk", [](DomV2Window& d) { return d.kbSellAsk(); }},
    {"trade.dom.buyMarket", [](DomV2Window& d) { return d.kbMarket(true); }},
    {"trade.dom.sellMarket", [](DomV2Window& d) { return d.kbMarket(false); }},
    {"trade.dom.qtyPreset1", [](DomV2Window& d) { return d.kbSetQtyPresetSlot(1); }},
    {"trade.dom.qtyPreset2", [](DomV2Window& d) { return d.kbSetQtyPresetSlot(2); }},
    {"trade.dom.qtyPreset3", [](DomV2Window& d) { return d.kbSetQtyPresetSlot(3); }},
    {"trade.dom.qtyPreset4", [](DomV2Window& d) { return d.kbSetQtyPresetSlot(4); }},
    {"trade.dom.qtyPreset5", [](DomV2Window& d) { return d.kbSetQtyPresetSlot(5); }},
    {"trade.dom.cancelLast", [](DomV2Window& d) { return d.kbCancelLast(); }},
    {"trade.dom.cancelAll", [](DomV2Window& d) { return d.kbCancelAll(); }},
    {"trade.dom.cycleBracket", [](DomV2Window& d) { return d.kbCycleBracketTemplate(); }},
    {"trade.dom.flatten", [](DomV2Window& d) { return d.kbFlatten(); }},
};

struct AtrLadderToggle {
    const char* id;
    bool (DomV2Window::*get)() const;
    void (DomV2Window::*set)(bool);
};

constexpr AtrLadderToggle kAtrLadderToggles[] = {
    {"panel.dom.toggleGex", &DomV2Window::isGexEnabled, &DomV2Window::setGexEnabled},
    {"panel.dom.toggleFootprint", &DomV2Window::isFootprintEnabled, &DomV2Window::setFootprintEnabled},
    {"panel.dom.toggleVolumeBuckets", &DomV2Window::isVolumeBucketsEnabled, &DomV2Window::setVolumeBucketsEnabled},
    {"panel.dom.toggleTapeStrip", &DomV2Window::isTapeStripEnabled, &DomV2Window::setTapeStripEnabled},
    {"panel.dom.toggleDepthProfile", &DomV2Window::isDepthProfileEnabled, &DomV2Window::setDepthProfileEnabled},
};

// The TPO and footprint windows' commands, each on the focused window of its class.
template <typename Panel>
ActionTargets::PanelAction atrOn(const char* className, void (*run)(Panel&)) {
    return {QByteArray(className), [run](QWidget* w) {
                if (auto* p = qobject_cast<Panel*>(w))
                    run(*p);
            }};
}

constexpr const char* kAtrTpo = "quorvane::TpoV2Window";
constexpr const char* kAtrFootprint = "quorvane::FootprintV2Window";

struct AtrFlowCommand {
    const char* id;
    ActionTargets::PanelAction (*make)();
};

const AtrFlowCommand kAtrFlowCommands[] = {
    {"panel.tpo.cycleRenderMode",
     [] {
         return atrOn<TpoV2Window>(kAtrTpo, [](TpoV2Window& t) {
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
        if (ChartCanvasV3* c = atrChart(w))
            c->setTimeframe(tf);
    };
    t.chartSetScaleLocked = [](QWidget* w, bool locked) {
        if (ChartCanvasV3* c = atrChart(w))
            c->view().setScaleLocked(locked);
    };
    t.chartResetView = [](QWidget* w) {
        if (ChartCanvasV3* c = atrChart(w))
            c->view().resetView();
    };
    t.chartCopySnapshot = [](QWidget* w) {
        if (ChartCanvasV3* c = atrChart(w))
            c->copySnapshotToClipboard();
    };
    t.chartFilingEvents = [](QWidget* w, const QString& key, const QList<ActionTargets::FilingMark>& marks) {
        ChartCanvasV3* c = atrChart(w);
        if (!c)
            return;
        QList<ChartCanvasV3::FilingEventMark> events;
        events.reserve(marks.size());
        for (const ActionTargets::FilingMark& m : marks)
            events.append({m.startMs, m.endMs, m.kind});
        c->marks().setFilingEvents(key, events);
    };
    t.chartExportStudyTemplate = [](QWidget* w) {
        return atrChart(w) ? atrChart(w)->studies().exportStudyTemplate() : QByteArray();
    };
    t.chartImportStudyTemplate = [](QWidget* w, const QByteArray& bytes, QString* error) {
        ChartCanvasV3* c = atrChart(w);
        QString why;
        const bool ok = c && c->studies().importStudyTemplate(bytes, why);
        if (error)
            *error = why;
        return ok;
    };
    t.chartSetDrawTool = [](QWidget* w, int tool) {
        if (ChartCanvasV3* c = atrChart(w))
            c->drawings().setDrawTool(ChartCanvasV3::DrawTool(tool));
    };
    for (const AtrLadderKey& k : kAtrLadderKeys) {
        const auto run = k.run;
        t.ladderActions.insert(QString::fromLatin1(k.id), [run](QWidget* w) {
            if (DomV2Window* d = atrLadder(w))
                run(*d);
        });
    }
    for (const AtrLadderToggle& k : kAtrLadderToggles) {
        const auto get = k.get;
        const auto set = k.set;
        t.panelActions.insert(
            QString::fromLatin1(k.id),
            ActionTargets::PanelAction{QByteArrayLiteral("quorvane::DomV2Window"), [get, set](QWidget* w) {
                                           if (DomV2Window* d = atrLadder(w))
                                               (d->*set)(!(d->*get)());
                                       }});
    }
    for (const AtrFlowCommand& c : kAtrFlowCommands)
        t.panelActions.insert(QString::fromLatin1(c.id), c.make());
}

} // namespace quorvane
