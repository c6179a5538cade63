// The morning packet opening itself on a restored desk: it lands where the desk had room for
// it, and that room is tall enough for its column heads and some rows, not a strip; and in a
// terminal left running, when the local date turns to a weekday.
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QSettings>
#include <QTimeZone>

#include <DockAreaWidget.h>
#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include "TerminalWorld.h"
#include "WsGateway.h"
#include "briefing/BriefingPanels.h"
#include "briefing/MorningPacketDayWatch.h"
#include "briefing/MorningPacketWindow.h"
#include "selftest/FixedClock.h"
#include "shell/AppCore.h"
#include "shell/MainShellWindow.h"
#include "shell/workspace/WorkspaceRegistration.h"
#include "shell/workspace/WorkspaceSession.h"

using namespace quorvane;

namespace {

class MorningPacketSurface : public testkit::TerminalFixture {
protected:
    void SetUp() override {
        TerminalFixture::SetUp();
        // A Tuesday morning: the packet opens itself once on a weekday.
        fixedNowMsRef() = QDateTime(QDate(2026, 7, 21), QTime(8, 15), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
    }
    void TearDown() override { fixedNowMsRef() = 0; }
    std::unique_ptr<AppCore> makeCore() {
        auto core = std::make_unique<AppCore>(&engine, &dispatcher);
        registerWorkspace(*core);
        registerBriefingPanels(*core);
        return core;
    }
};

TEST_F(MorningPacketSurface, OnARestoredDeskThePacketOpensTallEnoughForItsHeads) {
    // An earlier run's desk: the panels a trader opened, saved with the packet already had today.
    QSettings().setValue(QStringLiteral("shell/opening_preset"), QString());
    QSettings().setValue(QLatin1String(MorningPacketWindow::kLastShownKey), QStringLiteral("2026-07-21"));
    {
        auto core = makeCore();
        MainShellWindow w(core.get(), nullptr, false);
        w.setGeometry(40, 40, 1400, 900);
        w.show();
        for (const char* key : {"domV2", "sessionStats", "journal", "timeAndSales", "positions"})
            w.dispatchOpenPanel(QString::fromLatin1(key));
        QApplication::processEvents();
        ASSERT_TRUE(workspace::persistWorkspace(w, true));
    }
    // The next weekday the packet opens itself on top of the restored desk.
    QSettings().setValue(QLatin1String(MorningPacketWindow::kLastShownKey), QStringLiteral("2026-07-20"));
    auto core = makeCore();
    MainShellWindow w(core.get(), nullptr, false);
    w.setGeometry(40, 40, 1400, 900);
    w.show();
    ads::CDockWidget* dock = nullptr;
    ASSERT_TRUE(testkit::WsGateway::waitFor([&] {
        QApplication::processEvents();
        dock = w.dockManager()->findDockWidget(QStringLiteral("morning-packet-panel"));
        return dock && dock->dockAreaWidget() && dock->dockAreaWidget()->isVisible() &&
               dock->dockAreaWidget()->height() > 0;
    }, 10000)) << "the packet opened";
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const int height = dock->dockAreaWidget()->height();
    EXPECT_GE(height, 360) << "a strip of " << height << " px cuts its column heads";
}

} // namespace

namespace {

qint64 localMs(int y, int m, int d, int hh, int mm, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

// A terminal started on Monday and left running: the packet shown at Monday's restore opens
// again on the first status-bar tick of Tuesday, once (closed by the trader it stays closed that
// day), not on Saturday or Sunday, and again on Monday.
TEST_F(MorningPacketSurface, ATerminalLeftRunningOpensThePacketOnTheNextWeekday) {
    QSettings().setValue(QStringLiteral("shell/opening_preset"), QString());
    QSettings().setValue(QLatin1String(MorningPacketWindow::kLastShownKey), QStringLiteral("2026-07-20"));
    fixedNowMsRef() = localMs(2026, 7, 20, 23, 58); // Monday night, the packet already had today
    auto core = makeCore();
    MainShellWindow w(core.get(), nullptr, false);
    w.setGeometry(40, 40, 1400, 900);
    w.show();
    QApplication::processEvents();
    const auto packetDock = [&w] { return w.dockManager()->findDockWidget(QStringLiteral("morning-packet-panel")); };
    const auto packetOpen = [&] {
        ads::CDockWidget* dock = packetDock();
        return dock && !dock->isClosed();
    };
    ASSERT_FALSE(packetOpen()) << "shown on Monday already";
    MorningPacketDayWatch* watch = MorningPacketDayWatch::of(w);
    ASSERT_NE(watch, nullptr) << "the restore made the window's watch";
    EXPECT_EQ(watch->day(), QDate(2026, 7, 20));
    qint64 now = localMs(2026, 7, 20, 23, 59, 59);
    watch->setClock([&now] { return now; });

    // The status bar's ticks at these moments, the packet's state after each and, where it
    // opened, the date it was marked shown on; the trader closes it after each opening.
    const struct {
        qint64 at;
        bool open;
        const char* why;
    } ticks[] = {
        {localMs(2026, 7, 20, 23, 59, 59), false, "still Monday"},
        {localMs(2026, 7, 21, 0, 0, 1), true, "the first tick of Tuesday"},
        {localMs(2026, 7, 21, 9, 30), false, "closed by the trader, it stays closed on Tuesday"},
        {localMs(2026, 7, 21, 23, 59, 59), false, "once a day"},
        {localMs(2026, 7, 24, 8, 0), true, "Friday's"},
        {localMs(2026, 7, 25, 0, 0, 2), false, "no packet on Saturday"},
        {localMs(2026, 7, 26, 0, 0, 2), false, "nor on Sunday"},
        {localMs(2026, 7, 27, 0, 0, 3), true, "Monday's"},
    };
    for (const auto& t : ticks) {
        now = t.at;
        w.refreshQuickStats();
        QApplication::processEvents();
        ASSERT_EQ(packetOpen(), t.open) << t.why;
        if (!t.open)
            continue;
        EXPECT_EQ(QSettings().value(QLatin1String(MorningPacketWindow::kLastShownKey)).toString(),
                  QDateTime::fromMSecsSinceEpoch(t.at).date().toString(Qt::ISODate))
            << t.why;
        packetDock()->closeDockWidget();
        ASSERT_FALSE(packetOpen());
    }
}

} // namespace
