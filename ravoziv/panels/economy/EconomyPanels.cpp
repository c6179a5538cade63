// The dock builders of the economy and credit panels; see EconomyPanels.h. The dock keeps its
// window when closed, so reopening shows the same panel with its state. The labor turnover panel
// is a catalog panel and is built by its catalog hook instead.
#include "panels/economy/EconomyPanels.h"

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

namespace quorvane {

void registerEconomyPanels(AppCore& core) {
    using paneldocks::buildEnginePanel;
    paneldocks::registerBuilders(core, {
                                           {"nationalActivity", &buildEnginePanel<NationalActivityWindow>},
                                           {"gdpNowcast", &buildEnginePanel<GdpNowcastWindow>},
                                           {"joblessClaims", &buildEnginePanel<JoblessClaimsWindow>},
                                           {"consumerPulse", &buildEnginePanel<ConsumerPulseWindow>},
                                           {"industrialProduction", &buildEnginePanel<IndustrialProductionWindow>},
                                           {"productSupplied", &buildEnginePanel<ProductSuppliedWindow>},
                                           {"businessPulse", &buildEnginePanel<BusinessPulseWindow>},
                                           {"bankCredit", &buildEnginePanel<BankCreditWindow>},
                                           {"loanDelinquency", &buildEnginePanel<LoanDelinquencyWindow>},
                                           {"moneySupply", &buildEnginePanel<MoneySupplyWindow>},
                                           {"oecdCli", &buildEnginePanel<OecdCliWindow>},
                                           {"confidenceHeatmap", &buildEnginePanel<ConfidenceHeatmapWindow>},
                                           {"econSurprise", &buildEnginePanel<EconSurpriseWindow>},
                                           {"chokepoints", &buildEnginePanel<ChokepointMonitorWindow>},
                                           {"intlMacro", &buildEnginePanel<IntlMacroWindow>},
                                           {"brazilFocus", &buildEnginePanel<BrazilFocusWindow>},
                                           {"euMacro", &buildEnginePanel<EuMacroWindow>},
                                       });
}

} // namespace quorvane
