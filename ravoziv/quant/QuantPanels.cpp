// The quant windows' registration; see QuantPanels.h. Each dock keeps its window when closed,
// so reopening shows the same symbols and parameters. Every window that names symbols asks the
// window's bar feed for them (shell/feeds/PanelBarFeed.h).
#include "quant/QuantPanels.h"

#include <QLineEdit>
#include <QStringList>

#include "quant/AnomalyDetectorWindow.h"
#include "quant/CointegrationWindow.h"
#include "quant/CusumWindow.h"
#include "quant/FftPeriodogramWindow.h"
#include "quant/GrangerCausalityWindow.h"
#include "quant/HmmRegimeWindow.h"
#include "quant/HurstDfaWindow.h"
#include "quant/KalmanHedgeWindow.h"
#include "quant/MonteCarloWindow.h"
#include "quant/PairSpreadWindow.h"
#include "quant/RegimeClassifierWindow.h"
#include "quant/RegressionChannelWindow.h"
#include "quant/RiskOfRuinWindow.h"
#include "quant/SymbolCompareWindow.h"
#include "quant/VolForecastWindow.h"
#include "shell/AppCore.h"
#include "shell/BusPanelDock.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/feeds/PanelBarFeed.h"

namespace quorvane {

// A named namespace: the group builds in unity batches, where helpers of one file meet another's.
namespace quant_docks {

// What each window names and how it runs again when a named symbol's bars arrive.
QStringList namedBy(const PairSpreadWindow& w) { return {w.longSymbol(), w.shortSymbol()}; }
QStringList namedBy(const CointegrationWindow& w) { return {w.symbolA(), w.symbolB()}; }
QStringList namedBy(const KalmanHedgeWindow& w) { return {w.symbolA(), w.symbolB()}; }
QStringList namedBy(const GrangerCausalityWindow& w) { return {w.symbolX(), w.symbolY()}; }
QStringList namedBy(const SymbolCompareWindow& w) {
    QStringList out;
    for (int slot = 0; slot < 3; ++slot)
        out.append(w.symbolField(slot)->text().trimmed().toUpper());
    return out;
}
template <typename Window>
QStringList namedBy(const Window& w) {
    return {w.symbol()};
}

void runAgain(PairSpreadWindow& w) {
    w.recompute();
    w.update();
}
void runAgain(CointegrationWindow& w) { w.onRun(); }
void runAgain(KalmanHedgeWindow& w) { w.onRun(); }
void runAgain(GrangerCausalityWindow& w) { w.onRun(); }
template <typename Window>
void runAgain(Window& w) {
    w.recompute();
}

template <typename Window>
QWidget* fed(ShellHost& window, QWidget* built) {
    if (auto* panel = qobject_cast<Window*>(built))
        askBarFeedFor(
            window, panel, [panel] { return namedBy(*panel); }, [panel] { runAgain(*panel); });
    return built;
}

template <typename Window>
QWidget* buildFedEngineDock(DockHost& window, ads::CDockWidget* dock) {
    return fed<Window>(window.shellWindow(), buildEnginePanelDock<Window>(window, dock));
}

template <typename Window>
QWidget* buildFedBusDock(DockHost& window, ads::CDockWidget* dock) {
    return fed<Window>(window.shellWindow(), buildBusPanelDock<Window>(window, dock));
}

} // namespace quant_docks
using namespace quant_docks;

void registerQuantPanels(AppCore& core) {
    DockBuilders& builders = core.dockBuilders();
    builders.set(QStringLiteral("pairSpread"), &buildFedEngineDock<PairSpreadWindow>);
    builders.set(QStringLiteral("cointegration"), &buildFedEngineDock<CointegrationWindow>);
    builders.set(QStringLiteral("kalmanHedge"), &buildFedEngineDock<KalmanHedgeWindow>);
    builders.set(QStringLiteral("granger"), &buildFedEngineDock<GrangerCausalityWindow>);
    builders.set(QStringLiteral("symbolCompare"), &buildFedEngineDock<SymbolCompareWindow>);
    builders.set(QStringLiteral("riskOfRuin"), &buildPlainPanelDock<RiskOfRuinWindow>);
    builders.set(QStringLiteral("monteCarlo"), &buildPlainPanelDock<MonteCarloWindow>);
    // The single-symbol windows follow the shared symbol, which the feed follows too; a symbol
    // typed into one of them stays in that window and is asked of the feed from here.
    builders.set(QStringLiteral("regressionChannel"), &buildFedBusDock<RegressionChannelWindow>);
    builders.set(QStringLiteral("fftPeriodogram"), &buildFedBusDock<FftPeriodogramWindow>);
    builders.set(QStringLiteral("volForecast"), &buildFedBusDock<VolForecastWindow>);
    builders.set(QStringLiteral("cusum"), &buildFedBusDock<CusumWindow>);
    builders.set(QStringLiteral("anomalyDetector"), &buildFedBusDock<AnomalyDetectorWindow>);
    builders.set(QStringLiteral("hurstDfa"), &buildFedBusDock<HurstDfaWindow>);
    builders.set(QStringLiteral("hmmRegime"), &buildFedBusDock<HmmRegimeWindow>);
    builders.set(QStringLiteral("regimeClassifier"), &buildFedBusDock<RegimeClassifierWindow>);
}

} // namespace quorvane
