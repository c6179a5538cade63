// The terminal opens its main window with the live stream: a normal launch connects to the
// gateway it is pointed at, asks for its first channels, and still quits with exit code 0.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "Sandbox.h"
#include "WsGateway.h"

using quorvane::testkit::WsGateway;

TEST(MainWindowStream, LaunchSubscribesAtTheGatewayAndQuitsCleanly) {
    quorvane::testkit::Sandbox sandbox;
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QStringLiteral("1500"));
    env.insert(QStringLiteral("QUORVANE_WS_URL"), gateway.baseUrl());
    env.insert(QStringLiteral("QUORVANE_WS_TOKEN"), QString());
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), QStringLiteral("cl"));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    // The gateway lives on this thread, so the event loop must run while the terminal does.
    ASSERT_TRUE(WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, 30000))
        << "terminal did not quit";
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();
    ASSERT_GE(gateway.connectionCount(), 1);
    const QString frames = gateway.frameTexts().join(QLatin1Char('\n'));
    for (const char* channel : {"trades:BTC-PERP", "trades:ETH-PERP", "trades:CL", "depth:CL"})
        EXPECT_TRUE(frames.contains(QLatin1String(channel))) << channel << "\n" << frames.toStdString();
    EXPECT_TRUE(WsGateway::waitFor([&] { return gateway.openConnections() == 0; }, 3000))
        << "the stream closed at exit";
}
