// The gamma subsystem in a window: the "gexProfile" builder makes the docked panel (following
// the bus) and a restored extra one (pinned), a refresh asks the service for every surface's
// gamma symbol once, and the replies reach the ladder and both panels, each with its own
// symbol's status; the armed set persists.
#include "options/gex/GexWiring.h"

#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexProfileWindow.h"
#include "orderflow/DomDocks.h"
#include "orderflow/DomV2Window.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/MainShellWindow.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionTargets.h"
#include "shell/docks/PanelDocks.h"

#include "HttpService.h"
#include "SanitizerSkips.h"
#include "TerminalWorld.h"

#include <DockWidget.h>

#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;

namespace {

class GexWiringTest : public testkit::TerminalFixture {
protected:
    QWidget* build(AppCore& core, MainShellWindow& window, const char* key, const char* objectName) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("panel"));
        dock->setObjectName(QString::fromLatin1(objectName));
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        return builder ? (*builder)(window, dock) : nullptr;
    }
};

} // namespace

TEST_F(GexWiringTest, OneRefreshFeedsEveryGammaSurfaceOfTheWindow) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS();
    testkit::HttpService service;
    ASSERT_TRUE(service.start());
    sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
    for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
        sandbox.setEnv(name, {});
    service.setReply("/api/gex/public?symbol=ES",
                     HttpReply::json(R"({"symbol":"ES","callWall":5100,"putWall":4900,"spot":5000,)"
                                     R"("strikes":[{"strike":5000,"net_gex":1},{"strike":5005,"net_gex":2}]})"));
    service.setReply("/api/gex/public?symbol=NQ", HttpReply::withStatus(503));
    service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[{"time":1800000000,"close":5001}]})"));
    QSettings().setValue("gamma/armedSymbols", QStringList{"NQ"});

    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerGammaSubsystem(core);
    MainShellWindow window(&core, nullptr, true);
    core.symbolBus()->setSymbol(QStringLiteral("ESZ5"));

    auto* dom = qobject_cast<DomV2Window*>(build(core, window, "domV2", "dom-v2-panel"));
    ASSERT_NE(dom, nullptr);
    auto* panel = qobject_cast<GexProfileWindow*>(build(core, window, "gexProfile", "gex-profile-panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->followsBus());
    EXPECT_EQ(panel->symbol(), "ESZ5");
    auto* extraWidget = build(core, window, "gexProfile", "gexProfile-board-NQ-spot");
    auto* extra = qobject_cast<GexProfileWindow*>(extraWidget);
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->followsBus()) << "an extra panel is pinned";
    extra->setSymbol("NQ");
    ExtraPanel record;
    record.dock = qobject_cast<ads::CDockWidget*>(extraWidget->parentWidget());
    record.widget = extraWidget;
    record.kind = "gexProfile";
    record.symbol = "NQ";
    window.panelDocks()->extraPanels().add(record);

    GexWindowWiring* wiring = GexWindowWiring::of(window);
    EXPECT_EQ(wiring->primaryPanel, panel);
    EXPECT_TRUE(wiring->armedSymbols().contains("NQ"));
    wiring->fetchGex();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !wiring->cycle()->inFlight() && service.requestsFor("/api/gex/public").size() >= 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wiring->cycle()->inFlight(); }, 5000));
    QStringList asked;
    for (const auto& r : service.requestsFor("/api/gex/public"))
        asked.append(r.queryItem("symbol"));
    asked.removeDuplicates();
    asked.sort();
    EXPECT_EQ(asked, QStringList({"ES", "NQ"})) << "bus, ladder and panels on ES and its contract ask ES once";

    EXPECT_EQ(dom->gexLevels().size(), 2);
    EXPECT_EQ(panel->strikes().size(), 2);
    EXPECT_EQ(panel->feedNote(), "");
    EXPECT_EQ(extra->feedNote(), "GEX offline") << "NQ's failure marks only NQ's panel";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->sessionPath().isEmpty(); }, 3000));

    // The focused panel's commands reach it.
    const int view = panel->view();
    ActionTargets::of(core).panelActions.value("panel.gamma.cycleView").run(panel);
    EXPECT_NE(panel->view(), view);

    // Disarming persists; an instrument without gamma cannot be armed.
    wiring->setGammaAlertsArmed("MNQ", false);
    wiring->setGammaAlertsArmed("CL", true);
    EXPECT_TRUE(QSettings().value("gamma/armedSymbols").toStringList().isEmpty());
}
