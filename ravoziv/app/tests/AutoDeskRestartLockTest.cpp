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

// One start of the terminal as it starts: every subsystem, what the desk does not show waits.
struct Start {
    AppCore core;
    std::unique_ptr<ShellHost> window;
    Start(EngineHandle* engine, EventDispatcher* dispatcher) : core(engine, dispatcher) {
        installSubsystems(core);
        core.setDeferUnshownPanels(true);
        window = testkit::makeShellWindow(&core, nullptr, false);
        window->show();
        QCoreApplication::processEvents();
    }
    ~Start() { window->hide(); }
};

class AutoDeskRestartLockTest : public TerminalFixture {};

TEST_F(AutoDeskRestartLockTest, TheDeskRestoredWithTheLayoutIsStoppedByTheLossLockout) {
    // First start: the trader opens the Auto Desk panel and the terminal keeps the desk.
    {
        const Start first(&engine, &dispatcher);
        testkit::putAwayTheGreetingsAndKeepMyDesk(first.window.get());
        first.window->dispatchOpenPanel(QStringLiteral("autoDesk"));
        ASSERT_NE(autoDeskOf(*first.window), nullptr);
        ASSERT_TRUE(workspace::persistWorkspace(*first.window, true));
    }

    // The next start on the same files: the restore opens the panel, and with it the desk.
    const Start next(&engine, &dispatcher);
    AutoDesk* desk = autoDeskOf(*next.window);
    ASSERT_NE(desk, nullptr) << "the restored layout built the desk";
    TradingDesk* trading = TradingDesk::of(*next.window);
    ASSERT_NE(trading, nullptr);

    desk->setArmed(true);
    ASSERT_TRUE(desk->core.armed);
    trading->lockout().evaluate(-600.0, 0.0);
    ASSERT_TRUE(trading->riskLocked());
    EXPECT_FALSE(desk->core.armed) << "the armed desk stood down at the lock";
    desk->setArmed(true);
    EXPECT_FALSE(desk->core.armed) << "arming is refused while the lock holds";
    EXPECT_FALSE(QSettings().value(QStringLiteral("autodesk/armed")).toBool());
}

} // namespace
