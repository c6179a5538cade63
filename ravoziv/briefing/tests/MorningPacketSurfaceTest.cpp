// The morning packet opening itself for a new trader: at the first start of a weekday on the
// opening desk, on a desk the trader chose to have restored, and in a terminal left running when
// the local date turns to a weekday. Each lands where the desk has room for it, tall enough for
// its column heads and some rows, not a strip.
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTimeZone>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "ShellWindows.h"
#include "ShownPicture.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "TraderLook.h"
#include "WsGateway.h"
#include "app/Subsystems.h"
#include "briefing/MorningPacketDayWatch.h"
#include "briefing/MorningPacketWindow.h"
#include "core/DeskDay.h"
#include "market/NewYorkClock.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;

namespace {

// An instant on the desk's clock, New York's on a new trader's profile.
qint64 deskMs(int y, int m, int d, int hh, int mm, int ss = 0) { return newYorkMs(QDate(y, m, d), QTime(hh, mm, ss)); }

// The terminal as the entry builds it: every subsystem, the window at the size it opens at.
struct Start {
    explicit Start(testkit::TerminalWorld& world) : core(&world.engine, &world.dispatcher) {
        installSubsystems(core);
        window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
        QApplication::processEvents();
    }
    ads::CDockWidget* packetDock() const {
        return window->dockManager()->findDockWidget(QStringLiteral("morning-packet-panel"));
    }
    bool packetOpen() const {
        ads::CDockWidget* dock = packetDock();
        return dock && !dock->isClosed();
    }
    // The packet shown on the desk: its dock open, the tab in front, its area laid out.
    bool packetShown() const {
        ads::CDockWidget* dock = packetDock();
        return dock && !dock->isClosed() && dock->isCurrentTab() && dock->dockAreaWidget() &&
               dock->dockAreaWidget()->isVisible() && dock->dockAreaWidget()->height() > 0;
    }
    AppCore core;
    std::unique_ptr<ShellHost> window;
};

class MorningPacketSurface : public testkit::TerminalFixture {
protected:
    void TearDown() override { fixedNowMsRef() = 0; }
    // Once the packet stands, its area after the window's last layout pass.
    static int settledPacketHeight(Start& start) {
        EXPECT_TRUE(testkit::WsGateway::waitFor(
            [&] {
                QApplication::processEvents();
                return start.packetShown();
            },
            10000))
            << "the packet opened in front";
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ads::CDockWidget* dock = start.packetDock();
        return dock && dock->dockAreaWidget() ? dock->dockAreaWidget()->height() : 0;
    }
    static void keepPicture(Start& start, const char* name) {
        const QString dir = qEnvironmentVariable("QUORVANE_TEST_PNG_DIR");
        if (!dir.isEmpty())
            testkit::shownPicture(*start.window).save(QDir(dir).filePath(QLatin1String(name)));
    }
    // The desk drawn as the trader's screen draws it: its faces and chrome set the docks' sizes.
    testkit::TraderLook look;
};

// A new trader's first start on a Tuesday morning: the opening desk, and the packet on it.
TEST_F(MorningPacketSurface, OnADefaultProfileThePacketOpensItselfAtTheFirstStartOfAWeekday) {
    fixedNowMsRef() = deskMs(2026, 7, 21, 8, 15);
    Start start(world);
    ASSERT_EQ(start.window->size(), QSize(1400, 900)) << "the size a first start opens at";
    const WorkspaceSession* session = WorkspaceSession::find(*start.window);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->openingLayoutActive) << "a new trader's desk is the opening one";
    const int height = settledPacketHeight(start);
    keepPicture(start, "morning-packet-opening-desk.png");
    EXPECT_GE(height, 360) << "a strip of " << height << " px cuts its column heads";
    EXPECT_EQ(QSettings().value(QLatin1String(MorningPacketWindow::kLastShownKey)).toString(), "2026-07-21");
}

// A trader who has the terminal restore their desk: Monday they close the packet, set up their
// panels and quit; Tuesday's start brings that desk back with the packet on top of it.
TEST_F(MorningPacketSurface, OnARestoredDeskThePacketOpensTallEnoughForItsHeads) {
    fixedNowMsRef() = deskMs(2026, 7, 20, 8, 15);
    {
        Start monday(world);
        ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return monday.packetOpen(); }, 10000));
        monday.packetDock()->closeDockWidget();
        testkit::chooseRestoreLastLayout(monday.window.get());
        for (const char* key : {"domV2", "sessionStats", "journal", "timeAndSales", "positions"})
            monday.window->dispatchOpenPanel(QString::fromLatin1(key));
        QApplication::processEvents();
        ASSERT_TRUE(workspace::persistWorkspace(*monday.window, true));
    }
    fixedNowMsRef() = deskMs(2026, 7, 21, 8, 15);
    Start tuesday(world);
    EXPECT_FALSE(WorkspaceSession::find(*tuesday.window)->openingLayoutActive) << "the trader's own desk";
    const int height = settledPacketHeight(tuesday);
    keepPicture(tuesday, "morning-packet-restored-desk.png");
    EXPECT_GE(height, 360) << "a strip of " << height << " px cuts its column heads";
}

// A terminal started on Monday night and left running: the packet that opened at Monday's start
// and was closed opens again on the first status-bar tick of Tuesday, once (closed by the trader
// it stays closed that day, also when the clock is set back over midnight and comes round
// again), not on Saturday or Sunday, and again on Monday.
TEST_F(MorningPacketSurface, ATerminalLeftRunningOpensThePacketOnTheNextWeekday) {
    fixedNowMsRef() = deskMs(2026, 7, 20, 23, 58);
    Start start(world);
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] { return start.packetOpen(); }, 10000)) << "Monday's start";
    start.packetDock()->closeDockWidget();
    MorningPacketDayWatch* watch = MorningPacketDayWatch::of(*start.window);
    ASSERT_NE(watch, nullptr) << "the restore made the window's watch";
    EXPECT_EQ(watch->day(), QDate(2026, 7, 20));
    qint64 now = deskMs(2026, 7, 20, 23, 59, 59);
    watch->setClock([&now] { return now; });

    // The status bar's ticks at these moments, the packet's state after each and, where it
    // opened, the date it was marked shown on; the trader closes it after each opening.
    const struct {
        qint64 at;
        bool open;
        const char* why;
    } ticks[] = {
        {deskMs(2026, 7, 20, 23, 59, 59), false, "still Monday"},
        {deskMs(2026, 7, 21, 0, 0, 1), true, "the first tick of Tuesday"},
        {deskMs(2026, 7, 20, 23, 59, 50), false, "the clock set back over midnight: Monday's was shown"},
        {deskMs(2026, 7, 21, 0, 0, 5), false, "Tuesday again: shown already"},
        {deskMs(2026, 7, 21, 9, 30), false, "closed by the trader, it stays closed on Tuesday"},
        {deskMs(2026, 7, 21, 23, 59, 59), false, "once a day"},
        {deskMs(2026, 7, 24, 8, 0), true, "Friday's"},
        {deskMs(2026, 7, 25, 0, 0, 2), false, "no packet on Saturday"},
        {deskMs(2026, 7, 26, 0, 0, 2), false, "nor on Sunday"},
        {deskMs(2026, 7, 27, 0, 0, 3), true, "Monday's"},
        {deskMs(2026, 7, 29, 14, 0), true, "asleep from Monday night to Wednesday afternoon: Wednesday's"},
    };
    for (const auto& t : ticks) {
        now = t.at;
        start.window->refreshQuickStats();
        QApplication::processEvents();
        ASSERT_EQ(start.packetOpen(), t.open) << t.why;
        if (!t.open)
            continue;
        EXPECT_TRUE(start.packetShown()) << t.why << ": in front, on the opening desk";
        EXPECT_EQ(QSettings().value(QLatin1String(MorningPacketWindow::kLastShownKey)).toString(),
                  deskDateOf(t.at).toString(Qt::ISODate))
            << t.why;
        start.packetDock()->closeDockWidget();
        ASSERT_FALSE(start.packetOpen());
    }
}

// A trader in Tokyo watching New York: the packet is Monday's when New York's Monday morning
// comes, not at Tokyo's Monday breakfast, which is New York's Sunday evening. Starts on the same
// files: one on New York's Sunday evening opens nothing; Monday's and Tuesday's open it; a start
// after the clock was set back to Monday opens nothing (Tuesday's was had), Wednesday's does.
TEST_F(MorningPacketSurface, ADeskAbroadGetsThePacketOnTheDesksWeekdayOnceAcrossStarts) {
    sandbox.setEnv("TZ", "Asia/Tokyo");
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(deskMs(2026, 7, 19, 18, 0)).date(), QDate(2026, 7, 20))
        << "the machine's Monday";
    const struct {
        qint64 at;
        bool opens;
        const char* why;
    } starts[] = {
        {deskMs(2026, 7, 19, 18, 0), false, "New York's Sunday evening, Tokyo's Monday morning"},
        {deskMs(2026, 7, 20, 8, 15), true, "New York's Monday morning"},
        {deskMs(2026, 7, 21, 8, 15), true, "Tuesday's"},
        {deskMs(2026, 7, 20, 8, 20), false, "the clock set back a day: Tuesday's was had"},
        {deskMs(2026, 7, 22, 8, 15), true, "Wednesday's"},
    };
    for (const auto& s : starts) {
        fixedNowMsRef() = s.at;
        Start start(world);
        QApplication::processEvents();
        if (s.opens)
            EXPECT_GT(settledPacketHeight(start), 0) << s.why;
        else
            EXPECT_FALSE(start.packetOpen()) << s.why;
        if (s.opens)
            EXPECT_EQ(QSettings().value(QLatin1String(MorningPacketWindow::kLastShownKey)).toString(),
                      deskDateOf(s.at).toString(Qt::ISODate))
                << s.why;
    }
}

// Thanksgiving: the desk starts, the exchange is shut and no packet is pushed in front of it;
// left running, the terminal opens it at the first tick of the half day after.
TEST_F(MorningPacketSurface, NoPacketOpensItselfOnAMarketHoliday) {
    fixedNowMsRef() = deskMs(2026, 11, 26, 8, 15);
    Start start(world);
    MorningPacketDayWatch* watch = MorningPacketDayWatch::of(*start.window);
    ASSERT_NE(watch, nullptr) << "the restore made the window's watch";
    EXPECT_EQ(watch->day(), QDate(2026, 11, 26));
    qint64 now = deskMs(2026, 11, 26, 23, 59, 59);
    watch->setClock([&now] { return now; });
    start.window->refreshQuickStats();
    QApplication::processEvents();
    EXPECT_FALSE(start.packetOpen()) << "Thanksgiving";
    now = deskMs(2026, 11, 27, 0, 0, 1);
    start.window->refreshQuickStats();
    EXPECT_GT(settledPacketHeight(start), 0) << "the half day's packet";
    EXPECT_EQ(QSettings().value(QLatin1String(MorningPacketWindow::kLastShownKey)).toString(), "2026-11-27");
}

} // namespace
