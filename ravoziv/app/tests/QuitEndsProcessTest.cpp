// File › Quit ends the terminal's process whatever else is on screen: floating panels, or a
// modal dialog with its own event loop. Each case runs the full window in a child process of
// its own and watches that process exit; a quit that leaves the event loop running is caught by
// the child's watchdog and reads as a failure, not a hang.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <DockWidget.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <atomic>
#include <thread>

#include "FakeBroker.h"
#include "ShellWindows.h"
#include "TerminalWorld.h"
#include "app/AppEntry.h"
#include "app/Subsystems.h"
#include "core/LiveSettings.h"
#include "trading/connections/ConnectionsWindow.h"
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

// The child's whole life: Broker › Connections, an IBKR connect to a gateway that takes the
// connection and never answers, then File › Quit while the connect is still out. The process
// ends through the entry's own last step: a quit must not wait for a peer that never answers
// (the engine's own bound on a connect is 25 s), and the static teardown must not run under the
// connect's thread. Its settings live in `store`, where the parent reads them after.
[[noreturn]] void quitWhileConnecting(testkit::TerminalWorld& world, const QString& store) {
    livesettings::pointUserStoreAt(store);
    // Runs first of the exit handlers, if they run at all.
    std::atexit([] { std::fputs("the static teardown ran\n", stderr); });
    auto* gateway = new testkit::FakeBroker;
    std::atomic<bool> asked{false};
    gateway->on_http([&asked](const testkit::BrokerRequest&) {
        asked = true;
        // Past the engine's bound, and within one, so the broker's thread ends.
        std::this_thread::sleep_for(std::chrono::seconds(40));
        return testkit::BrokerReply{404, "{}"};
    });
    const QString url = QString::fromStdString(gateway->url("/v1/api"));
    AppCore core(&world.engine, &world.dispatcher);
    installSubsystems(core);
    auto* window = testkit::makeShellWindow(&core, nullptr, false).release();
    window->resize(1400, 900);
    window->show();
    QAction* connections = window->findChild<QAction*>(QStringLiteral("brokerConnectionsAction"));
    QAction* quit = menus::findEntry(window->menuBar(), QStringLiteral("&Quit"));
    if (!connections || !quit) {
        std::fputs("no Broker > Connections or File > Quit entry\n", stderr);
        std::_Exit(4);
    }
    // Once the gateway has the keep-alive: Quit, and the time the process may take from there.
    auto* watch = new QTimer(window);
    QObject::connect(watch, &QTimer::timeout, quit, [watch, quit, &asked] {
        if (!asked)
            return;
        watch->stop();
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(15));
            std::fputs("the terminal was still running 15 s after Quit\n", stderr);
            std::_Exit(kWatchdogExit);
        }).detach();
        quit->trigger();
    });
    QTimer::singleShot(0, window, [window, connections, watch, url] {
        // In the window's own loop: fill the IBKR page and press Connect.
        QTimer::singleShot(0, window, [window, watch, url] {
            auto* cw = window->findChild<ConnectionsWindow*>();
            if (!cw) {
                std::fputs("no connections window\n", stderr);
                std::_Exit(5);
            }
            cw->findChild<QComboBox*>(QStringLiteral("brokerCombo"))->setCurrentIndex(ConnectionsWindow::Ibkr);
            for (const auto& [field, text] :
                 {std::pair{"ibkrAccount", QStringLiteral("DU8")}, std::pair{"ibkrGateway", url},
                  std::pair{"ibkrSymbol", QStringLiteral("AAPL")}, std::pair{"ibkrConid", QStringLiteral("265598")}}) {
                auto* edit = cw->findChild<QLineEdit*>(QLatin1String(field));
                edit->setText(text);
                emit edit->textEdited(text);
            }
            cw->findChild<QPushButton*>(QStringLiteral("primaryButton"))->click();
            watch->start(20);
        });
        connections->trigger();
    });
    const int rc = QApplication::exec();
    delete window;
    if (asked)
        std::fputs("quit while the gateway held the keep-alive\n", stderr);
    endProcess(rc);
}

// Names the parent's settings folder to the child, which runs the test's body again with a
// sandbox of its own.
constexpr char kQuitStoreVariable[] = "QUORVANE_TEST_QUIT_SETTINGS";

} // namespace

class QuitWhileConnectingTest : public testkit::TerminalFixture {};

TEST_F(QuitWhileConnectingTest, QuitDoesNotWaitForAGatewayThatNeverAnswers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!qEnvironmentVariableIsSet(kQuitStoreVariable))
        sandbox.setEnv(kQuitStoreVariable,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8());
    EXPECT_EXIT(quitWhileConnecting(world, qEnvironmentVariable(kQuitStoreVariable)), ::testing::ExitedWithCode(0),
                ::testing::AllOf(::testing::HasSubstr("quit while the gateway held the keep-alive"),
                                 ::testing::Not(::testing::HasSubstr("the static teardown ran"))));
    // What the child's Connect and quit wrote is on disk: the page it connected from, and the
    // desk its close saved.
    QSettings settings;
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("brokerConnections/ibkr/accountId")).toString(), QStringLiteral("DU8"));
    EXPECT_EQ(settings.value(QStringLiteral("brokerConnections/ibkr/conid")).toString(), QStringLiteral("265598"));
    EXPECT_TRUE(settings.contains(QStringLiteral("workspace/open_panels")));
    EXPECT_TRUE(settings.contains(QStringLiteral("shell/mainState")));
}

TEST_P(QuitEndsProcessTest, QuitEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quitWithFloats(world, GetParam().modalOpen), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, QuitEndsProcessTest,
                         ::testing::Values(QuitCase{"FloatsOpen", false}, QuitCase{"FloatsAndAModalOpen", true}),
                         [](const auto& info) { return std::string(info.param.name); });
