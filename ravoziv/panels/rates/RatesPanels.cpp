// The dock builders of the rates and liquidity panels; see RatesPanels.h. The dock keeps its
// window when closed, so reopening shows the same panel with its state.
#include "panels/rates/RatesPanels.h"

#include <DockWidget.h>

#include "panels/rates/BankFinancialsWindow.h"
#include "panels/rates/BankStressWindow.h"
#include "panels/rates/CdsWindow.h"
#include "panels/rates/CentralBankWindow.h"
#include "panels/rates/DebtCompositionWindow.h"
#include "panels/rates/FedFundingWindow.h"
#include "panels/rates/FinancialStressWindow.h"
#include "panels/rates/FxSwapLinesWindow.h"
#include "panels/rates/InflationMonitorWindow.h"
#include "panels/rates/NetLiquidityWindow.h"
#include "panels/rates/NyFedRrpWindow.h"
#include "panels/rates/RegulatoryWindow.h"
#include "panels/rates/TipsBreakevenWindow.h"
#include "panels/rates/TreasuryAuctionsWindow.h"
#include "panels/rates/TreasuryBuybacksWindow.h"
#include "panels/rates/TreasuryFiscalWindow.h"
#include "panels/rates/YieldCurveWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/PanelCatalog.h"

namespace quorvane {

namespace {

// Ties the rates panels' keys to the functions that build their windows. The template yields one
// builder per window class, and registerRatesPanels stores those function pointers in the core's
// dock-builder table. Registering creates no window; that happens when a stored builder is called
// with a host and a dock. The builder then puts the new panel into the dock and returns it, or
// returns nullptr when it gets no dock.
template <typename Window>
QWidget* buildRatesPanel(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    // A host without a core still gets its panel, built with a null engine. The dock is the
    // panel's Qt parent, so it owns the panel and deletes it.
    auto* panel = new Window(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

// The key is what the catalogue is searched by, which can differ from the key the builder ends up
// stored under.
struct RatesBuilder {
    const char* key;
    DockBuilder build;
};

} // namespace

void registerRatesPanels(AppCore& core) {
    // A window class listed here needs a constructor that takes the engine and a parent widget, as
    // the template calls it that way.
    const RatesBuilder builders[] = {
        {"fedFunding", &buildRatesPanel<FedFundingWindow>},
        {"nyfedRrp", &buildRatesPanel<NyFedRrpWindow>},
        {"netLiquidity", &buildRatesPanel<NetLiquidityWindow>},
        {"centralBanks", &buildRatesPanel<CentralBankWindow>},
        {"regulatory", &buildRatesPanel<RegulatoryWindow>},
        {"bankStress", &buildRatesPanel<BankStressWindow>},
        {"cds", &buildRatesPanel<CdsWindow>},
        {"financialStress", &buildRatesPanel<FinancialStressWindow>},
        {"treasuryFiscal", &buildRatesPanel<TreasuryFiscalWindow>},
        {"tipsBreakeven", &buildRatesPanel<TipsBreakevenWindow>},
        {"treasuryAuctions", &buildRatesPanel<TreasuryAuctionsWindow>},
        {"yieldCurve", &buildRatesPanel<YieldCurveWindow>},
        {"inflationMonitor", &buildRatesPanel<InflationMonitorWindow>},
        {"fxSwapLines", &buildRatesPanel<FxSwapLinesWindow>},
        {"debtComposition", &buildRatesPanel<DebtCompositionWindow>},
        {"treasuryBuybacks", &buildRatesPanel<TreasuryBuybacksWindow>},
        {"bankFinancials", &buildRatesPanel<BankFinancialsWindow>},
    };
    for (const RatesBuilder& b : builders) {
        // Under the key the row's content is looked up by (its log key when it has one).
        const PanelRow* row = core.panels().find(QLatin1String(b.key));
        // A key with no row in the catalogue is registered under its own text instead of being
        // dropped.
        core.dockBuilders().set(row ? row->builderKey() : QString::fromLatin1(b.key), b.build);
    }
}

} // namespace quorvane
