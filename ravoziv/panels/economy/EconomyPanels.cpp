// The dock builders of the economy and credit panels; see EconomyPanels.h. The dock keeps its
// window when closed, so reopening shows the same panel with its state. The labor turnover panel
// is a catalog panel and is built by its catalog hook instead.
#include "panels/economy/EconomyPanels.h"

#include <DockWidget.h>

#include "panels/economy/BankCreditWindow.h"
#include "panels/economy/BrazilFocusWindow.h"
#include "panels/economy/BusinessPulseWindow.h"
#include "panels/economy/ChokepointMonitorWindow.h"
#include "panels/economy/ConfidenceHeatmapWindow.h"
#include "panels/economy/ConsumerPulseWindow.h"
#include "panels/economy/EconSurpriseWindow.h"
#include "panels/economy/EuMacroWindow.h"
#include "panels/economy/GdpNowcastWindow.h"
#include "panels/economy/IndustrialProductionWindow.h"
#include "panels/economy/IntlMacroWindow.h"
#include "panels/economy/JoblessClaimsWindow.h"
#include "panels/economy/LoanDelinquencyWindow.h"
#include "panels/economy/MoneySupplyWindow.h"
#include "panels/economy/NationalActivityWindow.h"
#include "panels/economy/OecdCliWindow.h"
#include "panels/economy/ProductSuppliedWindow.h"
#include "panels/kit/PanelDocks.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

namespace quorvane {

namespace economy_docks {

template <typename Window>
QWidget* buildEconomyPanel(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Window(core ? core->engine() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

} // namespace economy_docks

void registerEconomyPanels(AppCore& core) {
    using economy_docks::buildEconomyPanel;
    paneldocks::registerBuilders(core, {
                                           {"nationalActivity", &buildEconomyPanel<NationalActivityWindow>},
                                           {"gdpNowcast", &buildEconomyPanel<GdpNowcastWindow>},
                                           {"joblessClaims", &buildEconomyPanel<JoblessClaimsWindow>},
                                           {"consumerPulse", &buildEconomyPanel<ConsumerPulseWindow>},
                                           {"industrialProduction", &buildEconomyPanel<IndustrialProductionWindow>},
                                           {"productSupplied", &buildEconomyPanel<ProductSuppliedWindow>},
                                           {"businessPulse", &buildEconomyPanel<BusinessPulseWindow>},
                                           {"bankCredit", &buildEconomyPanel<BankCreditWindow>},
                                           {"loanDelinquency", &buildEconomyPanel<LoanDelinquencyWindow>},
                                           {"moneySupply", &buildEconomyPanel<MoneySupplyWindow>},
                                           {"oecdCli", &buildEconomyPanel<OecdCliWindow>},
                                           {"confidenceHeatmap", &buildEconomyPanel<ConfidenceHeatmapWindow>},
                                           {"econSurprise", &buildEconomyPanel<EconSurpriseWindow>},
                                           {"chokepoints", &buildEconomyPanel<ChokepointMonitorWindow>},
                                           {"intlMacro", &buildEconomyPanel<IntlMacroWindow>},
                                           {"brazilFocus", &buildEconomyPanel<BrazilFocusWindow>},
                                           {"euMacro", &buildEconomyPanel<EuMacroWindow>},
                                       });
}

} // namespace quorvane
