// File › Quit ends the terminal's process whatever else is on screen: floating panels, or a
// modal dialog with its own event loop. Each case runs the full window in a child process of
// its own and watches that process exit; a quit that leaves the event loop running is caught by
// the child's watchdog and reads as a failure, not a hang.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QTimer>

#include <DockWidget.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/Subsystems.h"
#include "shell/AppCore.h"
#include "shell/ShellHost.h"
#include "shell/menus/MenuBar.h"

using namespace quorvane;

namespace {

constexpr int kWatchdogExit = 3;

struct QuitCase {
    const char* name;
    bool modalOpen;
};

class QuitEndsProcessTest : public testkit::TerminalFixture, public ::testing::WithParamInterface<QuitCase> {};

// The child's whole life: the full window with two floating panels, optionally a modal dialog
// running its own loop, then File › Quit. Exits with the event loop's code once it returns.
[[noreturn]] void quitWithFloats(testkit::TerminalWorld& world, bool modalOpen) {
    AppCore core(&world.engine, &world.dispatcher);
    installSubsystems(core);
    auto* window = testkit::makeShellWindow(&core, nullptr, false).release();
    window->resize(1400, 900);
    window->show();
    // Bounds the child: a quit that leaves the loop running, or a teardown that hangs, ends
    // here instead.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(45));
        std::fputs("the terminal was still running 45 s after Quit\n", stderr);
        std::_Exit(kWatchdogExit);
    }).detach();
    QTimer::singleShot(0, window, [window, modalOpen] {
        for (const char* key : {"watchlist", "positions"})
            if (ads::CDockWidget* dock = window->openPanel(QLatin1String(key)))
                dock->setFloating();
        QAction* quit = menus::findEntry(window->menuBar(), QStringLiteral("&Quit"));
        if (!quit) {
            std::fputs("no File > Quit entry\n", stderr);
            std::_Exit(4);
        }
        if (!modalOpen) {
            quit->trigger();
            return;
        }
        QDialog dialog(window);
        dialog.setWindowTitle(QStringLiteral("Preferences"));
        dialog.setModal(true);
        QTimer::singleShot(0, quit, &QAction::trigger);
        dialog.exec();
    });
    const int rc = QApplication::exec();
    // As the entry does once the loop is over: the window goes, floats and all.
    delete window;
    std::fflush(stderr);
    std::_Exit(rc);
}

} // namespace

TEST_P(QuitEndsProcessTest, QuitEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWithFloats(world, GetParam().modalOpen), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, QuitEndsProcessTest,
                         ::testing::Values(QuitCase{"FloatsOpen", false}, QuitCase{"FloatsAndAModalOpen", true}),
                         [](const auto& info) { return std::string(info.param.name); });
