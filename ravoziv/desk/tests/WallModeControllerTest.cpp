// Wall boards in the whole window: a board armed before the trader opens the alerts panel hears
// that panel's fires from the moment it opens, once each, and a board armed afterwards hears
// them too; and, on a synthetic list of three screens (CTest cases of their own), the screens
// stored armed come back at start-up, but never the window's own, a screen plugged in while
// the terminal runs gets its board back once the system has placed it, and a board whose
// screen is unplugged closes with a word to the trader and comes back with its screen; and the
// Wall Mode menu names each monitor by its number and size.
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "PostedAfter.h"
#include "app/Subsystems.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "desk/DeskPanels.h"
#include "desk/WallBoardWindow.h"
#include "desk/WallMode.h"
#include "desk/WallModeController.h"
#include "levels/alerts/AlertsModel.h"
#include "levels/alerts/AlertsWindow.h"
#include "levels/alerts/AlertsWiring.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/ToastManager.h"
#include "shell/ToastWidget.h"

using namespace quorvane;

namespace {

class WallModeWindow : public testkit::TerminalFixture {
protected:
    // The window with the alerts and the desk's panels (the wall boards among them).
    std::unique_ptr<ShellHost> deskWindow(AppCore& core) {
        registerAlertsAndLevels(core);
        registerDeskPanels(core);
        return testkit::makeShellWindow(&core, nullptr, false);
    }
};

TEST_F(WallModeWindow, ABoardArmedBeforeTheAlertsPanelHearsItsFires) {
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = deskWindow(core);
    ShellHost& window = *windowOwner;
    auto* wall = window.findChild<WallModeController*>();
    ASSERT_NE(wall, nullptr) << "the window's start-up made no wall-mode controller";
    ASSERT_EQ(AlertsWiring::of(window)->model(), nullptr);

    WallBoardWindow* early = wall->arm(QGuiApplication::primaryScreen());
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(early->alertsWired());

    // The trader opens the alerts panel, as its menu entry does, and arms a rule.
    window.openPanelByOpener("onAddAlertsPanel");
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

WallModeRecord recordOf(QScreen* screen) {
    WallModeRecord r;
    r.screen = WallScreenRecord::fromScreen(screen);
    return r;
}

TEST_F(WallModeWindow, AtStartUpTheArmedScreensComeBackButNotTheWindowsOwn) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 3)
        GTEST_SKIP() << "runs on the three offscreen screens of its own CTest case";
    WallModeRecord unplugged;
    unplugged.screen = WallScreenRecord::of("GONE-9", "Acme", "M27", "SN-9", QRect(9000, 0, 800, 600), 1);
    QSettings settings;
    ASSERT_TRUE(wallModeSaveArmed(settings, {recordOf(screens[0]), recordOf(screens[2]), unplugged}));

    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = deskWindow(core);
    ShellHost& window = *windowOwner;
    ASSERT_EQ(window.screen(), screens[0]);
    auto* wall = window.findChild<WallModeController*>();
    ASSERT_NE(wall, nullptr);
    const QList<WallBoardWindow*> boards = wall->boards();
    ASSERT_EQ(boards.size(), 1) << "only the third screen is armed again";
    ASSERT_NE(boards[0]->windowHandle(), nullptr);
    EXPECT_EQ(boards[0]->windowHandle()->screen(), screens[2]);
    EXPECT_EQ(boards[0]->geometry(), screens[2]->geometry()) << "the board takes its whole screen";
    EXPECT_EQ(wallModeLoadArmed(settings).size(), 3) << "re-arming stores no second record, the absent one stays";

    // Re-arming again (a screen came back) leaves the armed board alone; the second screen, armed
    // from the menu, is recorded once however often it is armed.
    wall->rearm();
    EXPECT_EQ(wall->boards().size(), 1);
    WallBoardWindow* second = wall->arm(screens[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(wallModeLoadArmed(settings).size(), 4);

    // Closed by the trader, a board's screen is no longer armed; a lost screen keeps its record.
    wall->disarm(second, QStringLiteral("menu"));
    EXPECT_EQ(wallModeLoadArmed(settings).size(), 3);
    wall->disarm(boards[0], QStringLiteral("screen lost"));
    EXPECT_EQ(wallModeLoadArmed(settings).size(), 3);
    EXPECT_TRUE(wall->boards().isEmpty());
}

TEST_F(WallModeWindow, AScreenPluggedInLaterGetsItsBoardBack) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 3)
        GTEST_SKIP() << "runs on the three offscreen screens of its own CTest case";
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = deskWindow(core);
    ShellHost& window = *windowOwner;
    auto* wall = window.findChild<WallModeController*>();
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->boards().isEmpty());

    // The third screen, armed in an earlier session, is plugged in again while the terminal runs.
    QSettings settings;
    ASSERT_TRUE(wallModeSaveArmed(settings, {recordOf(screens[2])}));
    emit qApp->screenAdded(screens[2]);
    // Not at once, nor on the next turn of the loop: the board waits on a timer of its own.
    ASSERT_TRUE(testkit::ranPostedAfter(wall));
    EXPECT_TRUE(wall->boards().isEmpty()) << "the board waits until the system has placed the screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return wall->boards().size() == 1; }, 3000));
    ASSERT_NE(wall->boards()[0]->windowHandle(), nullptr);
    EXPECT_EQ(wall->boards()[0]->windowHandle()->screen(), screens[2]);
    wall->disarm(wall->boards()[0], QStringLiteral("menu"));
}

TEST_F(WallModeWindow, ABoardWhoseScreenIsUnpluggedClosesWithAWordAndComesBackWithIt) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 3)
        GTEST_SKIP() << "runs on the three offscreen screens of its own CTest case";
    AppCore core(&engine, &dispatcher);
    const std::unique_ptr<ShellHost> windowOwner = deskWindow(core);
    ShellHost& window = *windowOwner;
    window.show();
    ToastManager::instance().setAnchor(&window);
    auto* wall = window.findChild<WallModeController*>();
    ASSERT_NE(wall, nullptr);
    WallBoardWindow* board = wall->arm(screens[2]);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->windowHandle(), nullptr);
    const QPointer<WallBoardWindow> armed(board);
    const qsizetype cardsBefore = ToastManager::instance().cards().size();

    // The monitor is unplugged: the system moves the board's window onto the screen left.
    emit board->windowHandle()->screenChanged(screens[0]);
    EXPECT_TRUE(wall->boards().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return armed.isNull(); }, 3000)) << "the board is closed and gone";
    const QList<ToastWidget*> cards = ToastManager::instance().cards();
    ASSERT_EQ(cards.size(), cardsBefore + 1) << "the trader is told";
    QStringList said;
    for (const QLabel* label : cards.last()->findChildren<QLabel*>())
        said << label->text();
    EXPECT_TRUE(said.contains(QStringLiteral("Wall Mode ended"))) << said.join(" | ").toStdString();
    EXPECT_TRUE(said.contains(
        QStringLiteral("A wall monitor was disconnected. Its board comes back when the monitor does.")))
        << said.join(" | ").toStdString();
    QSettings settings;
    EXPECT_EQ(wallModeLoadArmed(settings).size(), 1) << "its record stays";

    // Plugged in again: the board comes back on it.
    emit qApp->screenAdded(screens[2]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wall->boards().size() == 1; }, 3000));
    EXPECT_EQ(wall->boards()[0]->windowHandle()->screen(), screens[2]);

    // A German desk is told in German.
    const i18n_testing::EnglishAfterScope backToEnglish;
    setCurrentLocale(QStringLiteral("de"));
    const QPointer<WallBoardWindow> back(wall->boards()[0]);
    emit back->windowHandle()->screenChanged(screens[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return back.isNull(); }, 3000));
    said.clear();
    for (const QLabel* label : ToastManager::instance().cards().last()->findChildren<QLabel*>())
        said << label->text();
    EXPECT_TRUE(said.contains(QStringLiteral("Wand-Modus beendet"))) << said.join(" | ").toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(
        "Ein Wandmonitor wurde getrennt. Seine Tafel kehrt zurück, sobald der Monitor wieder da ist.")))
        << said.join(" | ").toStdString();
    emit qApp->screenAdded(screens[2]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wall->boards().size() == 1; }, 3000));
    wall->disarm(wall->boards()[0], QStringLiteral("menu"));
}

// The Wall Mode menu as the trader opens it: each monitor by its number and size, the
// terminal's own not to be armed, and with one monitor a line saying what the menu needs. On
// three screens an entry arms its monitor and, checked the next time, disarms it.
TEST_F(WallModeWindow, TheMenuNamesEachMonitorByNumberAndSize) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    ASSERT_EQ(window.windowHandle()->screen(), screens[0]);
    QMenu* menu = nullptr;
    for (QMenu* m : window.menuBar()->findChildren<QMenu*>())
        if (m->title() == QLatin1String("Wall &Mode"))
            menu = m;
    ASSERT_NE(menu, nullptr);
    const auto opened = [menu] {
        emit menu->aboutToShow();
        QList<QAction*> entries;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                entries << a;
        return entries;
    };
    const auto sized = [&](int n) {
        return QStringLiteral("Monitor %1 — %2×%3")
            .arg(n + 1)
            .arg(screens[n]->geometry().width())
            .arg(screens[n]->geometry().height());
    };

    QList<QAction*> entries = opened();
    if (screens.size() == 1) {
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0]->text(), sized(0) + QStringLiteral("  (this terminal)"));
        EXPECT_FALSE(entries[0]->isEnabled());
        EXPECT_EQ(entries[1]->text(), QStringLiteral("Connect a second monitor to use Wall Mode"));
        EXPECT_FALSE(entries[1]->isEnabled());
        return;
    }
    ASSERT_EQ(entries.size(), screens.size());
    EXPECT_EQ(entries[0]->text(), sized(0) + QStringLiteral("  (this terminal)"));
    EXPECT_FALSE(entries[0]->isEnabled());
    for (int n = 1; n < int(screens.size()); ++n) {
        EXPECT_EQ(entries[n]->text(), sized(n));
        EXPECT_TRUE(entries[n]->isEnabled());
        EXPECT_FALSE(entries[n]->isChecked());
    }
    auto* wall = window.findChild<WallModeController*>();
    ASSERT_NE(wall, nullptr);
    const int last = int(screens.size()) - 1;
    entries[last]->trigger();
    ASSERT_EQ(wall->boards().size(), 1);
    EXPECT_EQ(wall->boards()[0]->windowHandle()->screen(), screens[last]);
    entries = opened();
    EXPECT_TRUE(entries[last]->isChecked());
    entries[last]->trigger();
    EXPECT_TRUE(wall->boards().isEmpty());
    EXPECT_FALSE(opened()[last]->isChecked());
}

} // namespace
