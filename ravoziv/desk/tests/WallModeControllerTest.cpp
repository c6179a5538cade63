// Wall boards in the whole window: a board armed before the trader opens the alerts panel hears
// that panel's fires from the moment it opens, once each, and a board armed afterwards hears
// them too.
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "TerminalWorld.h"
#include "desk/DeskPanels.h"
#include "desk/WallBoardWindow.h"
#include "desk/WallModeController.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/AlertsWiring.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"

using namespace quorvane;

namespace {

class WallModeWindow : public testkit::TerminalFixture {};

TEST_F(WallModeWindow, ABoardArmedBeforeTheAlertsPanelHearsItsFires) {
    AppCore core(&engine, &dispatcher);
    registerAlertsAndLevels(core);
    registerDeskPanels(core);
    MainShellWindow window(&core, nullptr, false);
    auto* wall = window.findChild<WallModeController*>();
    ASSERT_NE(wall, nullptr) << "the window's start-up made no wall-mode controller";
    ASSERT_EQ(AlertsWiring::of(window)->model(), nullptr);

    WallBoardWindow* early = wall->arm(QGuiApplication::primaryScreen());
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(early->alertsWired());

    // The trader opens the alerts panel, as its menu entry does, and arms a rule.
    window.onAddAlertsPanel();
    AlertsWiring* wiring = AlertsWiring::of(window);
    ASSERT_NE(wiring->model(), nullptr);
    EXPECT_TRUE(early->alertsWired());
    ASSERT_TRUE(addPriceAlert(window, QStringLiteral("ES"), 5000.0, true));
    wiring->alertsWindow()->onLiveTrade(QStringLiteral("ES"), 4999.0);
    wiring->alertsWindow()->onLiveTrade(QStringLiteral("ES"), 5001.25);
    ASSERT_EQ(early->fires().size(), 1) << "the fire reached the board not exactly once";
    EXPECT_EQ(early->fires().front().price, 5001.25);
    EXPECT_EQ(early->fires().front().rule.symbol, QStringLiteral("ES"));

    // The panel's creation heard again (a second listener, a re-attach) does not double the feed.
    emit wiring->alertsWindowCreated(wiring->alertsWindow());
    ASSERT_TRUE(addPriceAlert(window, QStringLiteral("ES"), 5002.0, true));
    wiring->alertsWindow()->onLiveTrade(QStringLiteral("ES"), 5002.5);
    EXPECT_EQ(early->fires().size(), 2);

    // Disarmed and armed again with the panel already open: wired at once.
    wall->disarm(early, QStringLiteral("menu"));
    WallBoardWindow* late = wall->arm(QGuiApplication::primaryScreen());
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->alertsWired());
    ASSERT_TRUE(addPriceAlert(window, QStringLiteral("ES"), 5003.0, true));
    wiring->alertsWindow()->onLiveTrade(QStringLiteral("ES"), 5003.5);
    ASSERT_EQ(late->fires().size(), 1);
    EXPECT_EQ(late->fires().front().price, 5003.5);
    wall->disarm(late, QStringLiteral("menu"));
}

} // namespace
