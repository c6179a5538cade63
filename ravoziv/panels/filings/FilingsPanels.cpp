// The dock builders and palette steps of the company filings panels; see FilingsPanels.h. The
// dock keeps its window when closed, so reopening shows the same panel with its state.
#include "panels/filings/FilingsPanels.h"

#include <DockWidget.h>

#include "core/Theme.h"
#include "panels/filings/CorporateBlueprintWindow.h"
#include "panels/filings/FinancialsSheetWindow.h"
#include "panels/filings/StockScorecardWindow.h"
#include "panels/filings/StockScreenerWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellTables.h"

namespace quorvane {

namespace {

// E and S, with the new dock as parent; nothing else is connected.
template <typename Window>
QWidget* buildFilingsPanel(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel = new Window(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

struct FilingsBuilder {
    const char* key;
    DockBuilder build;
};

} // namespace

void registerFilingsPanels(AppCore& core) {
    const FilingsBuilder builders[] = {
        {"financialsSheet", &buildFilingsPanel<FinancialsSheetWindow>},
        {"corporateBlueprint", &buildFilingsPanel<CorporateBlueprintWindow>},
        {"stockScreener", &buildFilingsPanel<StockScreenerWindow>},
        {"stockScorecard", &buildFilingsPanel<StockScorecardWindow>},
    };
    for (const FilingsBuilder& b : builders) {
        const PanelRow* row = core.panels().find(QLatin1String(b.key));
        core.dockBuilders().set(row ? row->builderKey() : QString::fromLatin1(b.key), b.build);
    }
    core.tables().construction.fill(ConstructionStep::ApplyPalettes, [](MainShellWindow&) {
        applyBlueprintPalette(currentThemeRef() == Theme::Light);
    });
    core.tables().themeSwitch.fill(ThemeSwitchStep::BlueprintPalette, [](MainShellWindow& window, bool light) {
        applyBlueprintPalette(light);
        // The colours apply from the next repaint; the open blueprint repaints now.
        for (CorporateBlueprintWindow* panel : window.findChildren<CorporateBlueprintWindow*>())
            panel->markContentDirty();
    });
}

} // namespace quorvane
