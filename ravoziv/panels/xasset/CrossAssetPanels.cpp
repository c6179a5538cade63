// The dock builders of the cross-asset panels; see CrossAssetPanels.h. The dock keeps its
// window when closed, so reopening shows the same panel with its state.
#include "panels/xasset/CrossAssetPanels.h"

#include <DockWidget.h>

#include "panels/kit/PanelDocks.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "shell/PanelCatalog.h"

namespace quorvane {

namespace {

QWidget* xassetInstall(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

// E: the engine handle only.
template <typename Window>
QWidget* buildEnginePanel(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    return xassetInstall(dock, new Window(core ? core->engine() : nullptr, dock));
}

QWidget* buildNewsFeed(MainShellWindow& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    return xassetInstall(dock, new NewsFeedWindow(core ? core->symbolBus() : nullptr, dock));
}

struct XassetBuilder {
    const char* key;
    DockBuilder build;
};

} // namespace

void registerCrossAssetPanels(AppCore& core) {
    const XassetBuilder builders[] = {
        {"newsFeed", &buildNewsFeed},
        {"correlation", &paneldocks::buildEngineBusPanel<CorrelationMatrixWindow>},
        {"currencyStrength", &buildEnginePanel<CurrencyStrengthWindow>},
        {"fxMatrix", &buildEnginePanel<FxMatrixWindow>},
        {"sectorRotation", &buildEnginePanel<SectorRotationWindow>},
        {"etfFlows", &buildEnginePanel<EtfFlowsWindow>},
        {"creditSpreads", &buildEnginePanel<CreditSpreadsWindow>},
    };
    for (const XassetBuilder& b : builders) {
        // Under the key the row's content is looked up by (its log key when it has one).
        const PanelRow* row = core.panels().find(QLatin1String(b.key));
        core.dockBuilders().set(row ? row->builderKey() : QString::fromLatin1(b.key), b.build);
    }
}

} // namespace quorvane
