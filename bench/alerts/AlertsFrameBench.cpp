// How long one gateway print keeps the GUI thread from its next frame when alert rules fire on
// it, in a real window on the live feed: from the print to the last fire handled (committed,
// announced, toasted), the longest stretch between two turns of a 1 ms beat. The goal is one
// frame (16.7 ms); forty rules firing at once against one rule firing, the peer.
#include <QCoreApplication>
#include <QTimer>

#include <DockWidget.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GuiGaps.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "levels/alerts/AlertEntry.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWiring.h"
#include "orderflow/DomDocks.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/docks/PanelDocks.h"

using namespace quorvane;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

void print(testkit::WsGateway& gateway, double price) {
    gateway.sendToAll(
        QStringLiteral(R"({"channel":"trades:ES","data":{"symbol":"ES","price":%1,"size":1,"side":"buy"}})")
            .arg(price, 0, 'f', 2));
}

void BM_OnePrintFiringRules_LongestGuiGap(benchmark::State& state) {
    const int rules = int(state.range(0));
    testkit::TerminalWorld world;
    if (!world.start()) {
        state.SkipWithError("the gateway could not listen");
        return;
    }
    AppCore core(&world.engine, &world.dispatcher);
    registerLadderDocks(core);
    registerAlertsAndLevels(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("domV2"));
    dock->setObjectName(QStringLiteral("dom-v2-panel"));
    if (const DockBuilder* builder = core.dockBuilders().find(QStringLiteral("domV2")))
        (*builder)(window, dock);
    AlertsModel* model = AlertsWiring::of(window)->ensureModel();
    if (!model) {
        state.SkipWithError("no alerts model");
        return;
    }
    for (int i = 0; i < rules; ++i) {
        AlertEntry e;
        e.symbol = QStringLiteral("ES");
        e.op = AlertEntry::Above;
        e.threshold = 4990.0 + 0.25 * i;
        model->addAlert(e);
    }
    int fired = 0;
    QObject::connect(model, &AlertsModel::alertFired, model, [&fired](const AlertEntry&, double) { ++fired; });
    core.symbolBus()->setSymbol(QStringLiteral("ES"));
    core.startHeadlessFeed();
    const bool subscribed =
        world.gateway.waitForConnections(1) &&
        testkit::WsGateway::waitFor(
            [&] { return world.gateway.frameTexts().join(' ').contains(QLatin1String("trades:ES")); }, 60000);
    if (!subscribed) {
        state.SkipWithError("the feed never subscribed");
        return;
    }

    std::vector<double> gaps;
    for (auto _ : state) {
        for (int row = 0; row < model->count(); ++row)
            model->setUnfired(row);
        print(world.gateway, 4980.0);
        fired = 0;
        testkit::GuiGaps gui;
        int beatsSinceLastFire = 0;
        QObject::connect(&gui.beat, &QTimer::timeout, [&] { ++beatsSinceLastFire; });
        print(world.gateway, 5005.0);
        // Until every rule fired and the loop turned a few beats after the last of them.
        for (int seen = -1; fired < rules || beatsSinceLastFire < 3;) {
            if (fired != seen) {
                seen = fired;
                beatsSinceLastFire = 0;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        gui.stop();
        gaps.push_back(double(gui.longestMs));
        state.SetIterationTime(double(gui.longestMs) / 1000.0);
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["longest_gap_ms"] = gaps.empty() ? 0.0 : gaps.back();
    state.counters["frame_ms"] = kFrameMs;
}
BENCHMARK(BM_OnePrintFiringRules_LongestGuiGap)
    ->Arg(1)
    ->Arg(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
