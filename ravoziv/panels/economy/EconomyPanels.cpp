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
#include "shell/BusPanelDock.h"

namespace quorvane {

// Hands the panel docks one table that pairs each panel key with the function that builds its
// dock. The functions are instances of a single template, one per window class, so the panels
// differ here only in key and type. Only function addresses are passed and no window is
// constructed in this call; a panel comes into being when its builder is run. The template needs
// the full class, which is why each window's header is included above.
void registerEconomyPanels(AppCore& core) {
    // The key is the link between a panel's row and its builder, so a changed spelling here has to
    // be changed wherever the panel is named. It can't be derived from the class: "chokepoints"
    // builds ChokepointMonitorWindow and "econSurprise" builds EconSurpriseWindow. A further panel
    // needs its header included and a pair of its own, with a key no other entry uses.
    paneldocks::registerBuilders(core, {
                                           {"nationalActivity", &buildEnginePanelDock<NationalActivityWindow>},
                                           {"gdpNowcast", &buildEnginePanelDock<GdpNowcastWindow>},
                                           {"joblessClaims", &buildEnginePanelDock<JoblessClaimsWindow>},
                                           {"consumerPulse", &buildEnginePanelDock<ConsumerPulseWindow>},
                                           {"industrialProduction", &buildEnginePanelDock<IndustrialProductionWindow>},
                                           {"productSupplied", &buildEnginePanelDock<ProductSuppliedWindow>},
                                           {"businessPulse", &buildEnginePanelDock<BusinessPulseWindow>},
                                           {"bankCredit", &buildEnginePanelDock<BankCreditWindow>},
                                           {"loanDelinquency", &buildEnginePanelDock<LoanDelinquencyWindow>},
                                           {"moneySupply", &buildEnginePanelDock<MoneySupplyWindow>},
                                           {"oecdCli", &buildEnginePanelDock<OecdCliWindow>},
                                           {"confidenceHeatmap", &buildEnginePanelDock<ConfidenceHeatmapWindow>},
                                           {"econSurprise", &buildEnginePanelDock<EconSurpriseWindow>},
                                           {"chokepoints", &buildEnginePanelDock<ChokepointMonitorWindow>},
                                           {"intlMacro", &buildEnginePanelDock<IntlMacroWindow>},
                                           {"brazilFocus", &buildEnginePanelDock<BrazilFocusWindow>},
                                           {"euMacro", &buildEnginePanelDock<EuMacroWindow>},
                                       });
}

} // namespace quorvane
