// The dock builders of the portfolio risk views and the local analytics; see AnalyticsPanels.h.
#include "analytics/AnalyticsPanels.h"

#include <DockWidget.h>

#include <QString>

#include "analytics/AggregateGreeksWindow.h"
#include "analytics/BetaDeltaWindow.h"
#include "analytics/ConcentrationRiskWindow.h"
#include "analytics/GreeksSlideWindow.h"
#include "analytics/OptionsPayoffWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "trading/panels/PositionsWindow.h"
#include "trading/paper/PaperDesk.h"

namespace quorvane {

namespace {

QWidget* keep(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel);
    return panel;
}

using Build = QWidget* (*)(MainShellWindow& window, ads::CDockWidget* dock);

struct AnalyticsDock {
    const char* key;
    Build build;
};

EngineHandle* engineOf(MainShellWindow& window) { return window.core() ? window.core()->engine() : nullptr; }

const AnalyticsDock kDocks[] = {
    {"optionsPayoff",
     [](MainShellWindow&, ads::CDockWidget* dock) { return keep(dock, new OptionsPayoffWindow(dock)); }},
    {"greeksSlide",
     [](MainShellWindow& w, ads::CDockWidget* dock) {
         return keep(dock, new GreeksSlideWindow(positionsModelOf(w), dock));
     }},
    {"aggregateGreeks",
     [](MainShellWindow& w, ads::CDockWidget* dock) {
         return keep(dock, new AggregateGreeksWindow(positionsModelOf(w), dock));
     }},
    {"betaDelta",
     [](MainShellWindow& w, ads::CDockWidget* dock) {
         return keep(dock, new BetaDeltaWindow(engineOf(w), positionsModelOf(w), dock));
     }},
    {"concentrationRisk",
     [](MainShellWindow& w, ads::CDockWidget* dock) {
         return keep(dock, new ConcentrationRiskWindow(positionsModelOf(w), dock));
     }},
};

} // namespace

PositionsModel* positionsModelOf(MainShellWindow& window) {
    PaperDesk& desk = PaperDesk::ensure(window);
    if (!desk.positionsWindow())
        window.openPanel(QStringLiteral("positions"));
    return desk.positionsWindow() ? desk.positionsWindow()->model() : nullptr;
}

void registerAnalytics(AppCore& core) {
    for (const AnalyticsDock& d : kDocks) {
        const Build build = d.build;
        core.dockBuilders().set(QString::fromLatin1(d.key),
                                [build](MainShellWindow& window, ads::CDockWidget* dock) -> QWidget* {
                                    return dock ? build(window, dock) : nullptr;
                                });
    }
}

} // namespace quorvane
