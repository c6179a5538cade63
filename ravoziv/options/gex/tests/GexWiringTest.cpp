// The gamma subsystem in a window: the "gexProfile" builder makes the docked panel (following
// the bus) and a restored extra one (pinned), a refresh asks the service for every surface's
// gamma symbol once, and the replies reach the ladder and both panels, each with its own
// symbol's status; the armed set persists.
#include "options/gex/GexWiring.h"

#include "core/LiveSettings.h"
#include "data/TradeBus.h"

#include "options/gex/GexFetchCycle.h"
#include "options/gex/GexProfileWindow.h"
#include "orderflow/DomDocks.h"
#include "orderflow/LadderWidget.h"
#include "shell/AppCore.h"
#include "shell/DockBuilders.h"
#include "shell/ShellHost.h"
#include "shell/SymbolBus.h"
#include "shell/commands/ActionCommands.h"
#include "shell/commands/ActionTargets.h"
#include "shell/commands/CommandRegistry.h"
#include "shell/docks/PanelDocks.h"

#include "Deadlines.h"
#include "HttpService.h"
#include "PostedAfter.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"

#include <DockManager.h>
#include <DockWidget.h>

#include <QPointer>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using testkit::HttpReply;

namespace {

class GexWiringTest : public testkit::TerminalFixture {
protected:
    // The window's service is this loopback one, with no fixtures in between.
    bool serveFrom(testkit::HttpService& service) {
        if (!service.start())
            return false;
        sandbox.setEnv("QUORVANE_BACKEND_URL", service.baseUrl().toUtf8());
        for (const char* name : {"QUORVANE_PANEL_FIXTURES", "QUORVANE_PANEL_FIXTURES_RECORD", "QUORVANE_SHOT_NO_NET"})
            sandbox.setEnv(name, {});
        return true;
    }
    QWidget* build(AppCore& core, ShellHost& window, const char* key, const char* objectName) {
        ads::CDockWidget* dock = window.panelDocks()->newDock(QStringLiteral("panel"));
        dock->setObjectName(QString::fromLatin1(objectName));
        const DockBuilder* builder = core.dockBuilders().find(QString::fromLatin1(key));
        EXPECT_NE(builder, nullptr) << key;
        return builder ? (*builder)(window, dock) : nullptr;
    }
};

} // namespace

TEST_F(GexWiringTest, OneRefreshFeedsEveryGammaSurfaceOfTheWindow) {
    testkit::HttpService service;
    ASSERT_TRUE(serveFrom(service));
    service.setReply("/api/gex/public?symbol=ES",
                     HttpReply::json(R"({"symbol":"ES","callWall":5100,"putWall":4900,"spot":5000,)"
                                     R"("strikes":[{"strike":5000,"net_gex":1},{"strike":5005,"net_gex":2}]})"));
    service.setReply("/api/gex/public?symbol=NQ", HttpReply::withStatus(503));
    service.setReply("/api/chart", HttpReply::json(R"({"ohlc":[{"time":1800000000,"close":5001}]})"));
    QSettings().setValue("gamma/armedSymbols", QStringList{"NQ"});

    AppCore core(&engine, &dispatcher);
    registerLadderDocks(core);
    registerGammaSubsystem(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("ESZ5"));

    auto* dom = qobject_cast<LadderWidget*>(build(core, window, "domV2", "dom-v2-panel"));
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
        [&] { return !wiring->cycle()->inFlight() && service.requestsFor("/api/gex/public").size() >= 2; }, testkit::kMustHappenMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wiring->cycle()->inFlight(); }, testkit::kMustHappenMs));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->sessionPath().isEmpty(); }, testkit::kMustHappenMs));

    // The focused panel's commands reach it.
    const int view = panel->view();
    ActionTargets::of(core).panelActions.value("panel.gamma.cycleView").run(panel);
    EXPECT_NE(panel->view(), view);

    // Disarming persists; an instrument without gamma cannot be armed.
    wiring->setGammaAlertsArmed("MNQ", false);
    wiring->setGammaAlertsArmed("CL", true);
    EXPECT_TRUE(QSettings().value("gamma/armedSymbols").toStringList().isEmpty());
}

TEST_F(GexWiringTest, AddAnotherOpensTheMainProfileThenPinnedExtras) {
    testkit::HttpService service;
    ASSERT_TRUE(serveFrom(service));
    service.setReply("/api/gex/public", HttpReply::withStatus(503));

    AppCore core(&engine, &dispatcher);
    registerGammaSubsystem(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    core.symbolBus()->setSymbol(QStringLiteral("MESZ5"));
    window.show();
    ads::CDockManager* manager = window.dockManager();
    ASSERT_NE(manager, nullptr);

    const auto gammaExtras = [&] {
        QStringList names;
        for (const ExtraPanel& r : window.panelDocks()->extraPanels().records())
            if (r.kind == "gexProfile")
                names.append(r.dock->objectName() + "=" + r.symbol);
        return names;
    };
    // First use: the main profile, no extra.
    window.onAddAnotherGexProfile();
    ads::CDockWidget* main = manager->findDockWidget("gex-profile-panel");
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isClosed());
    EXPECT_TRUE(gammaExtras().isEmpty());
    EXPECT_EQ(main->windowTitle(), QString::fromUtf8("Gamma Stream \u00b7 MESZ5")) << "the title follows the panel";
    core.symbolBus()->setSymbol(QStringLiteral("NQ"));
    EXPECT_EQ(main->windowTitle(), QString::fromUtf8("Gamma Stream \u00b7 NQ"));
    core.symbolBus()->setSymbol(QStringLiteral("MESZ5"));

    // Second and third: extras pinned to the bus's gamma symbol (the full-size root), each with
    // its own object name, as tabs of the main profile's area.
    window.onAddAnotherGexProfile();
    window.onAddAnotherGexProfile();
    const QStringList extras = gammaExtras();
    ASSERT_EQ(extras.size(), 2);
    const int first = extraPanelNumber(extras[0].section('=', 0, 0));
    EXPECT_EQ(extras, QStringList({QStringLiteral("gexExtra#%1=ES").arg(first),
                                   QStringLiteral("gexExtra#%1=ES").arg(first + 1)}));
    ads::CDockWidget* second = manager->findDockWidget(extras[1].section('=', 0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->dockAreaWidget(), main->dockAreaWidget());
    auto* panel = qobject_cast<GexProfileWindow*>(second->widget());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->followsBus());
    EXPECT_EQ(panel->symbol(), "ES");
    EXPECT_TRUE(GexWindowWiring::of(window)->gammaPanels().contains(panel)) << "extras receive gamma and prints";

    // Repinning keeps the saved symbol current; closing drops the extra.
    panel->setPinnedSymbol("NQ");
    emit panel->pinnedSymbolChanged("NQ");
    EXPECT_EQ(gammaExtras().at(1), QStringLiteral("gexExtra#%1=NQ").arg(first + 1));
    EXPECT_EQ(second->windowTitle(), QString::fromUtf8("Gamma Stream \u00b7 NQ"));
    second->closeDockWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gammaExtras().size() == 1; }, testkit::kMustHappenMs));

    // With the main profile closed the entry only shows it again.
    main->closeDockWidget();
    ASSERT_TRUE(main->isClosed());
    window.onAddAnotherGexProfile();
    EXPECT_FALSE(main->isClosed());
    EXPECT_EQ(gammaExtras().size(), 1);
}

// The panels write the book's times in the display clock's zone, and a panel whose picture
// nothing moves sleeps: a new zone in the preferences draws them again at once.
TEST_F(GexWiringTest, ADisplayClockChangeRedrawsTheGammaPanels) {
    testkit::HttpService service;
    ASSERT_TRUE(serveFrom(service));
    service.setReply("/api/gex/public", HttpReply::withStatus(503));
    AppCore core(&engine, &dispatcher);
    registerGammaSubsystem(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    window.show();
    window.onAddAnotherGexProfile();
    ads::CDockWidget* main = window.dockManager()->findDockWidget("gex-profile-panel");
    ASSERT_NE(main, nullptr);
    auto* panel = qobject_cast<GexProfileWindow*>(main->widget());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    panel->ensureContentCache(1.0);
    const int paints = panel->contentPaints();
    livesettings::write(QStringLiteral("prefs/display_tz_mode"), QStringLiteral("custom"));
    livesettings::write(QStringLiteral("prefs/display_tz_iana"), QStringLiteral("Asia/Tokyo"));
    window.applyDisplayTimezonePreference();
    panel->ensureContentCache(1.0);
    EXPECT_EQ(panel->contentPaints(), paints + 1);
    livesettings::remove(QStringLiteral("prefs/display_tz_mode"));
    livesettings::remove(QStringLiteral("prefs/display_tz_iana"));
    window.applyDisplayTimezonePreference();
}

TEST_F(GexWiringTest, GammaCommandsActOnTheFocusedPanelOnly) {
    testkit::HttpService service;
    ASSERT_TRUE(serveFrom(service));
    service.setReply("/api/gex/public", HttpReply::withStatus(503));

    AppCore core(&engine, &dispatcher);
    registerGammaSubsystem(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, true);
    ShellHost& window = *windowOwner;
    registerActionCommands(window);
    window.show();
    window.onAddAnotherGexProfile();
    window.onAddAnotherGexProfile();
    ads::CDockManager* manager = window.dockManager();
    ads::CDockWidget* mainDock = manager->findDockWidget("gex-profile-panel");
    ASSERT_NE(mainDock, nullptr);
    auto* mainPanel = qobject_cast<GexProfileWindow*>(mainDock->widget());
    GexProfileWindow* extra = nullptr;
    ads::CDockWidget* extraDock = nullptr;
    for (const ExtraPanel& r : window.panelDocks()->extraPanels().records())
        if ((extra = qobject_cast<GexProfileWindow*>(r.widget)))
            extraDock = r.dock;
    ASSERT_NE(mainPanel, nullptr);
    ASSERT_NE(extra, nullptr);

    manager->setDockWidgetFocused(extraDock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->focusedDockWidget() == extraDock; }, testkit::kMustHappenMs));
    const int mainView = mainPanel->view(), extraView = extra->view();
    const bool mainLens = mainPanel->zeroDteLens();
    ASSERT_TRUE(CommandRegistry::instance().exec(QStringLiteral("panel.gamma.cycleView")));
    ASSERT_TRUE(CommandRegistry::instance().exec(QStringLiteral("panel.gamma.toggleZeroDteLens")));
    EXPECT_EQ(extra->view(), gexprofile::nextView(extraView));
    EXPECT_EQ(mainPanel->view(), mainView);
    EXPECT_NE(extra->zeroDteLens(), mainLens);
    EXPECT_EQ(mainPanel->zeroDteLens(), mainLens);

    // The alerts command arms the focused panel's gamma level alerts (armed per symbol, so a
    // panel on the same symbol shows them armed too).
    ASSERT_TRUE(CommandRegistry::instance().exec(QStringLiteral("panel.gamma.toggleAlerts")));
    EXPECT_TRUE(extra->alertsArmed());
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Gamma level alerts armed"))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(GexWindowWiring::of(window)->armedSymbols().isEmpty());
}

TEST_F(GexWiringTest, AnExtraProfileTakesPrintsFromTheTradeBusUntilItCloses) {
    testkit::HttpService service;
    ASSERT_TRUE(serveFrom(service));
    service.setReply("/api/gex/public", HttpReply::withStatus(503));

    AppCore core(&engine, &dispatcher);
    registerGammaSubsystem(core);
    // A whole window (its stream and trade bus) with no fan-out table of its own: the prints
    // can reach the extra profile only through its own connection.
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    ASSERT_NE(window.tradeBus(), nullptr);
    window.show();
    window.onAddAnotherGexProfile();
    window.onAddAnotherGexProfile();
    ads::CDockWidget* dock = nullptr;
    for (const ExtraPanel& r : window.panelDocks()->extraPanels().records())
        if (r.kind == "gexProfile")
            dock = r.dock;
    ASSERT_NE(dock, nullptr);
    QPointer<GexProfileWindow> extra(qobject_cast<GexProfileWindow*>(dock->widget()));
    ASSERT_FALSE(extra.isNull());
    extra->setPinnedSymbol("NQ");

    // Prints of other symbols pass it by; its own symbol's last print is what it shows.
    window.tradeBus()->injectMainThread("ES", 5010.25, 3, true);
    window.tradeBus()->injectMainThread("NQ", 18020.5, 2, false);
    EXPECT_EQ(extra->lastTrade(), 0) << "the connection is queued: nothing lands on the emitting call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return extra->lastTrade() == 18020.5; }, testkit::kMustHappenMs));
    window.tradeBus()->injectMainThread("ES", 5011.0, 1, true);
    // The print reaches the panel by a call posted to its thread; one posted after it runs after it.
    ASSERT_TRUE(testkit::ranPostedAfter(extra));
    EXPECT_EQ(extra->lastTrade(), 18020.5);

    // Closing the extra destroys it and its connection; later prints reach nothing.
    dock->closeDockWidget();
    ASSERT_TRUE(QTest::qWaitFor([&] { return extra.isNull(); }, testkit::kMustHappenMs));
    window.tradeBus()->injectMainThread("NQ", 18030.0, 1, true);
    ASSERT_TRUE(testkit::ranPostedAfter()) << "a print for the closed panel was posted and went nowhere";
}
