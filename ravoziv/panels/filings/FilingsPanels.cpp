// The dock builders and palette steps of the company filings panels; see FilingsPanels.h. The
// dock keeps its window when closed, so reopening shows the same panel with its state.
#include "panels/filings/FilingsPanels.h"

#include "core/Theme.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "panels/kit/PanelDocks.h"
#include "shell/BusPanelDock.h"
#include "shell/ShellHost.h"
#include "shell/ShellTables.h"

namespace quorvane {

void registerFilingsPanels(AppCore& core) {
    paneldocks::registerBuilders(core,
                                 {
                                     {"financialsSheet", &buildBusPanelDock<FinancialsSheetWindow>},
                                     {"corporateBlueprint", &buildBusPanelDock<CorporateBlueprintWindow>},
                                     {"stockScreener", &buildBusPanelDock<StockScreenerWindow>},
                                     {"stockScorecard", &buildBusPanelDock<StockScorecardWindow>},
                                 });
    core.tables().construction.fill(ConstructionStep::ApplyPalettes,
                                    [](ShellHost&) { applyBlueprintPalette(currentThemeRef() == Theme::Light); });
    core.tables().themeSwitch.fill(ThemeSwitchStep::BlueprintPalette, [](ShellHost& window, bool light) {
        applyBlueprintPalette(light);
        // The colours apply from the next repaint; the open blueprint repaints now.
        for (CorporateBlueprintWindow* panel : window.findChildren<CorporateBlueprintWindow*>())
            panel->markContentDirty();
    });
}

} // namespace quorvane
