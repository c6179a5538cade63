// The quant windows' registration; see QuantPanels.h. Each dock keeps its window when closed,
// so reopening shows the same symbols and parameters.
#include "quant/QuantPanels.h"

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

namespace quorvane {

void registerQuantPanels(AppCore& core) {
    DockBuilders& builders = core.dockBuilders();
    builders.set(QStringLiteral("pairSpread"), &buildEnginePanelDock<PairSpreadWindow>);
    builders.set(QStringLiteral("cointegration"), &buildEnginePanelDock<CointegrationWindow>);
    builders.set(QStringLiteral("kalmanHedge"), &buildEnginePanelDock<KalmanHedgeWindow>);
    builders.set(QStringLiteral("granger"), &buildEnginePanelDock<GrangerCausalityWindow>);
    builders.set(QStringLiteral("symbolCompare"), &buildEnginePanelDock<SymbolCompareWindow>);
    builders.set(QStringLiteral("riskOfRuin"), &buildPlainPanelDock<RiskOfRuinWindow>);
    builders.set(QStringLiteral("monteCarlo"), &buildPlainPanelDock<MonteCarloWindow>);
    builders.set(QStringLiteral("regressionChannel"), &buildBusPanelDock<RegressionChannelWindow>);
    builders.set(QStringLiteral("fftPeriodogram"), &buildBusPanelDock<FftPeriodogramWindow>);
    builders.set(QStringLiteral("volForecast"), &buildBusPanelDock<VolForecastWindow>);
    builders.set(QStringLiteral("cusum"), &buildBusPanelDock<CusumWindow>);
    builders.set(QStringLiteral("anomalyDetector"), &buildBusPanelDock<AnomalyDetectorWindow>);
    builders.set(QStringLiteral("hurstDfa"), &buildBusPanelDock<HurstDfaWindow>);
    builders.set(QStringLiteral("hmmRegime"), &buildBusPanelDock<HmmRegimeWindow>);
    builders.set(QStringLiteral("regimeClassifier"), &buildBusPanelDock<RegimeClassifierWindow>);
}

} // namespace quorvane
