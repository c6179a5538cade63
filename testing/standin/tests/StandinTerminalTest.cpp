// The real terminal, started offscreen against the stand-in: it receives trades for its
// start-up symbol, and after the stand-in drops its connection it reconnects and asks for
// the same channels again.
#include <gtest/gtest.h>

#include <QSet>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include "Sandbox.h"
#include "StandinServer.h"
#include "WsGateway.h"

using namespace quorvane::standin;
using quorvane::testkit::Sandbox;
using quorvane::testkit::WsGateway;

TEST(StandinTerminal, TerminalReceivesTradesAndRestoresSubscriptionsAfterADrop) {
    Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    o.dropEverySec = 2;
    StandinServer server(o);
    ASSERT_TRUE(server.start());

    QMap<int, QSet<QString>> subscribed; // per gateway connection, as the terminal asked
    QObject::connect(&server.gateway(), &WsGateway::frameReceived, &server, [&](int c, const QString& text) {
        const QJsonObject f = QJsonDocument::fromJson(text.toUtf8()).object();
        if (f.value(QStringLiteral("type")).toString() == QLatin1String("subscribe"))
            subscribed[c].insert(f.value(QStringLiteral("channel")).toString());
    });

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"), QStringLiteral("5500"));
    env.insert(QStringLiteral("QUORVANE_WS_URL"), server.gatewayUrl());
    env.insert(QStringLiteral("QUORVANE_WS_TOKEN"), QString());
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), server.backendUrl());
    env.insert(QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), QStringLiteral("es"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sandbox.root());
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    ASSERT_TRUE(WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, 40000))
        << "terminal did not quit";
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();

    ASSERT_GE(subscribed.size(), 2) << "the terminal reconnected after the drop";
    const QSet<QString> first = subscribed.first();
    for (const char* channel : {"trades:ES", "depth:ES", "trades:BTC-PERP", "trades:ETH-PERP"})
        EXPECT_TRUE(first.contains(QLatin1String(channel))) << channel;
    EXPECT_EQ(subscribed.last(), first) << "every subscription was restored on the new connection";
    EXPECT_GT(server.framesSentOn(QStringLiteral("trades:ES")), 10u) << "trades of the start-up symbol";
    EXPECT_GT(server.framesSentOn(QStringLiteral("depth:ES")), 2u);

    QFile log(qEnvironmentVariable("XDG_DATA_HOME") +
              QStringLiteral("/Quorvane Trading/Quorvane Ravoziv/logs/ravoziv.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("WsStreamClient: live trades flowing")) << text.right(3000).constData();
    EXPECT_TRUE(text.contains("WsStreamClient: depth book flowing (ES:"));
    EXPECT_GE(text.count("WsStreamClient: connected"), 2);
}
