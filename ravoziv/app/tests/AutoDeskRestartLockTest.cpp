// The automated desk's panel left open on the desk, and the terminal started again on it: the
// restore builds the desk before anything else asks for the trading desk, and the daily loss
// lockout must still stop it — no arming while the lock holds, an armed desk stood down.
#include <QCoreApplication>
#include <QSettings>

#include <DockManager.h>
#include <DockWidget.h>

#include <gtest/gtest.h>

#include <memory>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "TraderChoices.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/workspace/WorkspaceSession.h"
#include "trading/TradingDesk.h"
#include "trading/autodesk/AutoDesk.h"
#include "trading/autodesk/AutoDeskWiring.h"
#include "trading/risk/RiskLockout.h"

using namespace quorvane;
using quorvane::testkit::TerminalFixture;

namespace {

class AutoDeskRestartLockTest : public TerminalFixture {};

TEST_F(AutoDeskRestartLockTest, TheDeskRestoredWithTheLayoutIsStoppedByTheLossLockout) {
    // First start: the trader opens the Auto Desk panel and the terminal keeps the desk.
    {
        AppCore core(&engine, &dispatcher);
        installSubsystems(core);
        core.setDeferUnshownPanels(true); // as the terminal starts
        const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
        ShellHost& window = *windowOwner;
        window.show();
        QCoreApplication::processEvents();
        testkit::putAwayTheGreetingsAndKeepMyDesk(&window);
        window.dispatchOpenPanel(QStringLiteral("autoDesk"));
        ASSERT_NE(autoDeskOf(window), nullptr);
        ASSERT_TRUE(workspace::persistWorkspace(window, true));
        window.hide();
    }

    // The next start on the same files: the restore opens the panel, and with it the desk.
    AppCore core(&engine, &dispatcher);
    installSubsystems(core);
    core.setDeferUnshownPanels(true);
    const std::unique_ptr<ShellHost> windowOwner = testkit::makeShellWindow(&core, nullptr, false);
    ShellHost& window = *windowOwner;
    window.show();
    QCoreApplication::processEvents();
    AutoDesk* desk = autoDeskOf(window);
    ASSERT_NE(desk, nullptr) << "the restored layout built the desk";
    TradingDesk* trading = TradingDesk::of(window);
    ASSERT_NE(trading, nullptr);

    desk->setArmed(true);
    ASSERT_TRUE(desk->core.armed);
    trading->lockout().evaluate(-600.0, 0.0);
    ASSERT_TRUE(trading->riskLocked());
    EXPECT_FALSE(desk->core.armed) << "the armed desk stood down at the lock";
    desk->setArmed(true);
    EXPECT_FALSE(desk->core.armed) << "arming is refused while the lock holds";
    EXPECT_FALSE(QSettings().value(QStringLiteral("autodesk/armed")).toBool());
    window.hide();
}

} // namespace
