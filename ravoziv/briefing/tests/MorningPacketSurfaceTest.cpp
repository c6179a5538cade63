// The morning packet opening itself on a restored desk: it lands where the desk had room for
// it, and that room is tall enough for its column heads and some rows, not a strip.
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
