// The dock builders of the indicator windows and the gauge's trade receiver; see
// IndicatorPanels.h. The docks keep their windows when closed, so a reopened window shows the
// same symbol and parameters.
#include "panels/indicators/IndicatorPanels.h"

#include <DockWidget.h>

#include "core/KeptObjectProperty.h"
#include "data/FeedReceivers.h"
#include "panels/indicators/AnchoredVwapWindow.h"
#include "panels/indicators/ChoppinessWindow.h"
#include "panels/indicators/CvdWindow.h"
#include "panels/indicators/DonchianWindow.h"
#include "panels/indicators/FibonacciWindow.h"
#include "panels/indicators/IchimokuWindow.h"
#include "panels/indicators/ObvWindow.h"
#include "panels/indicators/OrderflowGaugeWindow.h"
#include "panels/indicators/PatternRecognitionWindow.h"
#include "panels/indicators/PivotPointsWindow.h"
#include "panels/indicators/SRDetectorWindow.h"
#include "panels/indicators/SqueezeWindow.h"
#include "panels/indicators/WilliamsRWindow.h"
#include "shell/AppCore.h"
#include "shell/BusPanelDock.h"
#include "shell/DockBuilders.h"
#include "shell/DockHost.h"
#include "shell/PanelCatalog.h"
#include "shell/SymbolBus.h"

#include <QVariant>

namespace quorvane {

namespace {

// The core property under which the gauge the trade receiver feeds is kept.
constexpr const char* kGaugeProperty = "quorvaneOrderflowGauge";

// Builds the docks of the indicator windows and carries trades to the order flow gauge.
// Registration files one builder per panel key; the gauge has a builder of its own, while the
// others share a template. The gauge builder and the trade receiver meet only through a property
// on the core: the builder stores the gauge there, and the receiver looks it up for each batch.
// Registration can therefore run before a gauge is built, and trades that arrive without one are
// dropped.
QWidget* buildOrderflowGauge(DockHost& window, ads::CDockWidget* dock) {
    if (!dock)
        return nullptr;
    auto* gauge = new OrderflowGaugeWindow(dock);
    dock->setWidget(gauge);
    dock->setFeature(ads::CDockWidget::DockWidgetDeleteOnClose, false);
    if (AppCore* core = window.core()) {
        if (SymbolBus* bus = core->symbolBus()) {
            QObject::connect(bus, &SymbolBus::symbolChanged, gauge, &OrderflowGaugeWindow::setSymbol);
            // The connection reports later changes only, so a symbol already chosen is handed over
            // once here.
            if (!bus->symbol().isEmpty())
                gauge->setSymbol(bus->symbol());
        }
        // Stored as a plain QObject pointer under a single name, so the core refers to one gauge
        // at a time and does not own it through the property.
        core->setProperty(kGaugeProperty, QVariant::fromValue<QObject*>(gauge));
        // Clears the property when the gauge goes, so that no stale pointer is left for the
        // receiver. Passing core as the context drops the connection if the core is destroyed
        // first.
        QObject::connect(gauge, &QObject::destroyed, core, [core] { core->setProperty(kGaugeProperty, QVariant()); });
    }
    return gauge;
}

// Pairs a panel key with the function that builds its dock.
struct IndicatorBuilder {
    const char* key;
    DockBuilder build;
};

} // namespace

void registerIndicatorPanels(AppCore& core) {
    // The instantiations of buildBusPanelDock and the gauge's function fit one table because they
    // all convert to DockBuilder.
    const IndicatorBuilder builders[] = {
        {"donchian", &buildBusPanelDock<DonchianWindow>},
        {"squeeze", &buildBusPanelDock<SqueezeWindow>},
        {"ichimoku", &buildBusPanelDock<IchimokuWindow>},
        {"choppiness", &buildBusPanelDock<ChoppinessWindow>},
        {"srDetector", &buildBusPanelDock<SRDetectorWindow>},
        {"pivotPoints", &buildBusPanelDock<PivotPointsWindow>},
        {"fibonacci", &buildBusPanelDock<FibonacciWindow>},
        {"cvd", &buildBusPanelDock<CvdWindow>},
        {"obv", &buildBusPanelDock<ObvWindow>},
        {"williamsR", &buildBusPanelDock<WilliamsRWindow>},
        {"anchoredVwap", &buildBusPanelDock<AnchoredVwapWindow>},
        {"patternRec", &buildBusPanelDock<PatternRecognitionWindow>},
        {"orderflowGauge", &buildOrderflowGauge},
    };
    for (const IndicatorBuilder& b : builders) {
        // The catalogue row decides the key the builder is filed under; a panel without a row
        // falls back to the key in the table.
        const PanelRow* row = core.panels().find(QLatin1String(b.key));
        core.dockBuilders().set(row ? row->builderKey() : QString::fromLatin1(b.key), b.build);
    }
    // Every print of a batch, in batch order; the gauge keeps those of its own symbol.
    auto* keptGauge = new KeptObjectProperty<OrderflowGaugeWindow>(&core, kGaugeProperty);
    // The lambda holds the keeper and not a gauge, so a gauge built or destroyed later is picked
    // up at the next batch. The keeper must live as long as this receiver can be called.
    core.receivers().trades.fill(TradeReceiver::OrderflowGauge, [keptGauge](const TradeTickList& batch) {
        // Looked up once per batch, so the whole batch goes to the same gauge.
        OrderflowGaugeWindow* gauge = keptGauge->get();
        if (!gauge)
            return;
        for (const TradeTick& t : batch)
            gauge->ingestTrade(t.symbol, t.price, t.size, t.buy);
    });
}

} // namespace quorvane
