// The terminal opens its main window with the live stream: a normal launch connects to the
// gateway it is pointed at, asks for its first channels, and still quits with exit code 0.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "Sandbox.h"
#include "TerminalProcess.h"
#include "WsGateway.h"

using namespace quorvane::apptest;
using quorvane::testkit::WsGateway;

TEST(MainWindowStream, LaunchSubscribesAtTheGatewayAndQuitsCleanly) {
    quorvane::testkit::Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
    env.insert(QStringLiteral("QUORVANE_WS_URL"), gateway.baseUrl());
    env.insert(QStringLiteral("QUORVANE_WS_TOKEN"), QString());
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), QStringLiteral("cl"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ASSERT_TRUE(proc.waitForStarted(kTerminalDeadlineMs));
    // The gateway lives on this thread, so the event loop must run while the terminal does.
    const char* const channels[] = {"trades:BTC-PERP", "trades:ETH-PERP", "trades:CL", "depth:CL"};
    const auto frames = [&] { return gateway.frameTexts().join(QLatin1Char('\n')); };
    const auto subscribed = [&] {
        const QString seen = frames();
        return std::all_of(std::begin(channels), std::end(channels),
                           [&](const char* c) { return seen.contains(QLatin1String(c)); });
    };
    // Subscribed, and come to rest (its activation channel listens from then on).
    const auto atRest = [&] { return subscribed() && terminalLog().contains(kRestoreSettledLine); };
    WsGateway::waitFor([&] { return atRest() || proc.state() == QProcess::NotRunning; }, kTerminalDeadlineMs);
    for (const char* channel : channels)
        EXPECT_TRUE(frames().contains(QLatin1String(channel))) << channel << "\n" << frames().toStdString();
    ASSERT_TRUE(askTerminalToQuit()) << "the terminal's activation channel did not answer";
    ASSERT_TRUE(WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, kTerminalDeadlineMs))
        << "terminal did not quit";
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
    ASSERT_GE(gateway.connectionCount(), 1);
    EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 3000))
        << "the stream closed at exit";
}
