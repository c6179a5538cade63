// The dock builders of the cross-asset panels; see CrossAssetPanels.h. The dock keeps its
// window when closed, so reopening shows the same panel with its state.
#include "panels/xasset/CrossAssetPanels.h"

#include <DockWidget.h>

#include <QPointer>
#include <QVariant>

#include "core/KeptObjectProperty.h"
#include "data/FeedReceivers.h"
#include "data/feeds/BarFeed.h"
#include "shell/BusPanelDock.h"
#include "panels/xasset/CorrelatedMarketsWindow.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CryptoFundingWindow.h"
#include "panels/xasset/CryptoOiWindow.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/DeribitOptionsWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/GridLmpWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "panels/xasset/StablecoinPegWindow.h"
#include "panels/xasset/VolTermWindow.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/PanelCatalog.h"
#include "shell/ShellHost.h"
#include "shell/feeds/WindowFeeds.h"

namespace quorvane {

namespace {

QWidget* xassetInstall(ads::CDockWidget* dock, QWidget* panel) {
    dock->setWidget(panel);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    return panel;
}

// E: the engine handle only.
template <typename Window>
QWidget* buildEnginePanel(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    return xassetInstall(dock, new Window(core ? core->engine() : nullptr, dock));
}

QWidget* buildNewsFeed(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    return xassetInstall(dock, new NewsFeedWindow(core ? core->symbolBus() : nullptr, dock));
}

// The core property under which the correlated markets panel the trade receiver feeds is kept.
constexpr const char* kCorrelatedProperty = "quorvaneCorrelatedMarkets";

CorrelatedMarketsWindow* correlatedPanelOf(const AppCore* core) {
    return core ? qobject_cast<CorrelatedMarketsWindow*>(core->property(kCorrelatedProperty).value<QObject*>())
                : nullptr;
}

// The bar feed carries every market of the complex and the symbol the panel follows, so the
// engine holds their bars for the correlations.
void feedCorrelatedComplex(ShellHost& window, const QStringList& symbols) {
    WindowFeeds* feeds = WindowFeeds::of(&window);
    BarFeed* bars = feeds ? feeds->barFeed() : nullptr;
    CorrelatedMarketsWindow* panel = correlatedPanelOf(window.core());
    if (!bars || !panel)
        return;
    for (const QString& s : symbols)
        bars->ensureSymbol(s);
    bars->ensureSymbol(panel->symbol());
}

QWidget* buildCorrelatedMarkets(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    AppCore* core = window.core();
    auto* panel =
        new CorrelatedMarketsWindow(core ? core->engine() : nullptr, core ? core->symbolBus() : nullptr, dock);
    xassetInstall(dock, panel);
    if (core) {
        core->setProperty(kCorrelatedProperty, QVariant::fromValue<QObject*>(panel));
        QObject::connect(panel, &QObject::destroyed, core,
                         [core] { core->setProperty(kCorrelatedProperty, QVariant()); });
    }
    QObject::connect(panel, &CorrelatedMarketsWindow::complexChanged, window.hostWidget(),
                     [w = &window.shellWindow()](const QStringList& symbols) { feedCorrelatedComplex(*w, symbols); });
    feedCorrelatedComplex(window.shellWindow(), panel->currentComplex());
    return panel;
}

struct XassetBuilder {
    const char* key;
    DockBuilder build;
};

} // namespace

void registerCrossAssetPanels(AppCore& core) {
    const XassetBuilder builders[] = {
        {"newsFeed", &buildNewsFeed},
        {"correlation", &buildBusPanelDock<CorrelationMatrixWindow>},
        {"currencyStrength", &buildEnginePanel<CurrencyStrengthWindow>},
        {"fxMatrix", &buildEnginePanel<FxMatrixWindow>},
        {"sectorRotation", &buildEnginePanel<SectorRotationWindow>},
        {"etfFlows", &buildEnginePanel<EtfFlowsWindow>},
        {"creditSpreads", &buildEnginePanel<CreditSpreadsWindow>},
        {"cryptoFunding", &buildEnginePanel<CryptoFundingWindow>},
        {"stablecoinPeg", &buildEnginePanel<StablecoinPegWindow>},
        {"cryptoOi", &buildEnginePanel<CryptoOiWindow>},
        {"gridLmp", &buildEnginePanel<GridLmpWindow>},
        {"volTerm", &buildEnginePanel<VolTermWindow>},
        {"deribitOptions", &buildEnginePanel<DeribitOptionsWindow>},
        {"correlatedMarkets", &buildCorrelatedMarkets},
    };
    for (const XassetBuilder& b : builders) {
        // Under the key the row's content is looked up by (its log key when it has one).
        const PanelRow* row = core.panels().find(QLatin1String(b.key));
        core.dockBuilders().set(row ? row->builderKey() : QString::fromLatin1(b.key), b.build);
    }
    // Each print of a batch, in batch order, one event-loop turn later (the panel keeps a copy);
    // nothing is delivered once the panel is gone.
    auto* keptPanel = new KeptObjectProperty<CorrelatedMarketsWindow>(&core, kCorrelatedProperty);
    core.receivers().trades.fill(TradeReceiver::CorrelatedMarkets, [keptPanel](const TradeTickList& batch) {
        if (CorrelatedMarketsWindow* panel = keptPanel->get())
            panel->takeTradesLater(batch);
    });
}

} // namespace quorvane
