// The cross-asset panels in a main window: each row's dock gets its real panel through the
// core's builders, with the engine handle and, for the news and the correlation map, the
// window's symbol bus; closing a dock keeps the panel, and reopening shows the same one.
#include <gtest/gtest.h>

#include <DockWidget.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>

#include "TerminalWorld.h"
#include "panels/xasset/CorrelationMatrixWindow.h"
#include "panels/xasset/CreditSpreadsWindow.h"
#include "panels/xasset/CrossAssetPanels.h"
#include "panels/xasset/CurrencyStrengthWindow.h"
#include "panels/xasset/EtfFlowsWindow.h"
#include "panels/xasset/FxMatrixWindow.h"
#include "panels/xasset/NewsFeedWindow.h"
#include "panels/xasset/SectorRotationWindow.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"

using namespace quorvane;

namespace {

class CrossAssetPanelsTest : public testkit::TerminalFixture {};

TEST_F(CrossAssetPanelsTest, EachKeyOpensItsPanelWithItsInputs) {
    AppCore core(&engine, &dispatcher);
    registerCrossAssetPanels(core);
    MainShellWindow window(&core, nullptr, true);
    core.symbolBus()->setSymbol(QStringLiteral("NVDA"));
    struct Row {
        const char* key;
        const char* title;
        const char* objectName;
        std::function<bool(QWidget*)> check;
    };
    const Row rows[] = {
        {"newsFeed", "News Feed", "news-feed-panel",
         [](QWidget* w) {
             auto* p = qobject_cast<NewsFeedWindow*>(w);
             return p && p->workspaceSymbol() == QLatin1String("NVDA");
         }},
        {"correlation", "Correlation", "correlation-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CorrelationMatrixWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"currencyStrength", "FX Strength", "currency-strength-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CurrencyStrengthWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"fxMatrix", "FX Matrix", "fx-matrix-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<FxMatrixWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"sectorRotation", "Sector Rotation", "sector-rotation-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<SectorRotationWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"etfFlows", "ETF Flows", "etf-flows-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<EtfFlowsWindow*>(w);
             return p && p->engine() == &engine;
         }},
        {"creditSpreads", "Credit Spreads", "credit-spreads-panel",
         [&](QWidget* w) {
             auto* p = qobject_cast<CreditSpreadsWindow*>(w);
             return p && p->engine() == &engine;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        ads::CDockWidget* dock = window.openPanel(QString::fromLatin1(r.key));
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(dock->objectName(), QLatin1String(r.objectName));
        EXPECT_EQ(dock->windowTitle(), QLatin1String(r.title));
        EXPECT_FALSE(dock->features().testFlag(ads::CDockWidget::DockWidgetDeleteOnClose));
        QWidget* panel = dock->widget();
        ASSERT_TRUE(r.check(panel));
        dock->closeDockWidget();
        EXPECT_EQ(window.openPanel(QString::fromLatin1(r.key)), dock);
        EXPECT_EQ(dock->widget(), panel) << "the same panel, with its state";
    }
    // The correlation map publishes on the window's own bus.
    auto* corr = qobject_cast<CorrelationMatrixWindow*>(window.openPanel(QStringLiteral("correlation"))->widget());
    ASSERT_NE(corr, nullptr);
    corr->resize(540, 540);
    corr->onFetched(
        R"({"symbols":[{"symbol":"ES"},{"symbol":"CL"}],"cells":[{"rho":1},{"rho":0.3},{"rho":0.3},{"rho":1}]})");
    corr->ensureContentCache(1.0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(corr->gridCell(1, 1).center()),
                      corr->mapToGlobal(QPointF(corr->gridCell(1, 1).center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(corr, &press);
    EXPECT_EQ(core.symbolBus()->symbol(), QStringLiteral("CL"));
}

} // namespace
