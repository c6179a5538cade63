// The real terminal, started headless against the stand-in: it receives trades for its
// start-up symbol, and after the stand-in drops its connection it reconnects and asks for
// the same channels again.
#include <gtest/gtest.h>

#include "SanitizerSkips.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include "Deadlines.h"
#include "Sandbox.h"
#include "StandinServer.h"
#include "StandinTerminal.h"
#include "WsGateway.h"

using namespace quorvane::standin;
using quorvane::testkit::Sandbox;
using quorvane::testkit::WsGateway;

namespace {

// The running terminal's activation channel, in the runtime folder of the user it runs as (the
// sandbox's): its quit request ends the terminal as a deployment tool would, with a normal exit.
bool askTerminalToQuit(const Sandbox& sandbox) {
    QLocalSocket socket;
    socket.connectToServer(
        QDir(sandbox.path(QStringLiteral("tmp"))).filePath(QStringLiteral("quorvane-desktop-activate")),
        QIODevice::ReadWrite);
    if (!socket.waitForConnected(5000))
        return false;
    const QByteArray quit("quit\n");
    const bool written = socket.write(quit) == quit.size() && socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
    return written;
}

} // namespace

TEST(StandinTerminal, TerminalReceivesTradesAndRestoresSubscriptionsAfterADrop) {
    QUORVANE_SKIP_UNDER_TSAN_FOR_QT_THREADS(); // the terminal runs as a child
    Sandbox sandbox;
    StandinOptions o;
    o.verbose = false;
    o.dropEverySec = 0; // the test drops the connection itself, once the terminal is streaming
    StandinServer server(o);
    ASSERT_TRUE(server.start());

    QMap<int, QSet<QString>> subscribed; // per gateway connection, as the terminal asked
    QObject::connect(&server.gateway(), &WsGateway::frameReceived, &server, [&](int c, const QString& text) {
        const QJsonObject f = QJsonDocument::fromJson(text.toUtf8()).object();
        if (f.value(QStringLiteral("type")).toString() == QLatin1String("subscribe"))
            subscribed[c].insert(f.value(QStringLiteral("channel")).toString());
    });

    // Headless without the offscreen platform, so the terminal opens its activation channel;
    // its own quit timer is only a backstop should the test stop early, so it outlasts every
    // deadline below put together: on a loaded machine the waits may each take most of theirs.
    constexpr int kStreamingMs = 120000;
    constexpr int kQuitMs = 60000;
    QProcess proc;
    QProcessEnvironment env = standinTerminalEnvironment(server, QStringLiteral("minimal"), QStringLiteral("es"));
    env.insert(QStringLiteral("QUORVANE_QUIT_AFTER_MS"),
               QString::number(kStreamingMs + quorvane::testkit::kMustHappenMs + 2 * kQuitMs));
    proc.setProcessEnvironment(env);
    proc.start(QStringLiteral(QUORVANE_EXE_PATH), {});
    ASSERT_TRUE(proc.waitForStarted(10000));
    EndTerminal endTerminal{proc};

    // Deadlines are generous for sanitizer builds; each wait ends as soon as its condition holds.
    const QStringList channels{QStringLiteral("trades:ES"), QStringLiteral("depth:ES"),
                               QStringLiteral("trades:BTC-PERP"), QStringLiteral("trades:ETH-PERP")};
    auto holdsEveryChannel = [&](const QSet<QString>& set) {
        return std::all_of(channels.begin(), channels.end(), [&](const QString& c) { return set.contains(c); });
    };
    const bool streaming = WsGateway::waitFor(
        [&] {
            return proc.state() == QProcess::NotRunning ||
                   (!subscribed.isEmpty() && holdsEveryChannel(subscribed.first()) &&
                    server.framesSentOn(QStringLiteral("trades:ES")) > 10u &&
                    server.framesSentOn(QStringLiteral("depth:ES")) > 2u);
        },
        kStreamingMs);
    ASSERT_TRUE(streaming && proc.state() != QProcess::NotRunning)
        << "the terminal subscribed and streamed; first connection asked for "
        << (subscribed.isEmpty() ? QStringList() : QStringList(subscribed.first().values())).join(u' ').toStdString()
        << "; trades:ES frames " << server.framesSentOn(QStringLiteral("trades:ES")) << ", depth:ES frames "
        << server.framesSentOn(QStringLiteral("depth:ES")) << "; " << proc.readAllStandardError().constData();

    // The desk may still be subscribing what it opened later (on a loaded machine the first
    // connection is dropped part way): the new connection must hold everything the old one had,
    // and may hold more as the desk goes on opening.
    const QSet<QString> first = subscribed.first();
    server.gateway().dropAll(true);
    const auto missingAfterDrop = [&] { return subscribed.first() - subscribed.last(); };
    const bool restored = WsGateway::waitFor(
        [&] {
            return proc.state() == QProcess::NotRunning || (subscribed.size() >= 2 && missingAfterDrop().isEmpty());
        },
        quorvane::testkit::kMustHappenMs);
    EXPECT_TRUE(restored) << "every subscription was restored on the new connection";

    ASSERT_TRUE(askTerminalToQuit(sandbox))
        << "the terminal's activation channel did not take the quit request; terminal "
        << (proc.state() == QProcess::NotRunning ? "ended with code " : "running, code ") << proc.exitCode() << "; "
        << proc.readAllStandardError().constData();
    ASSERT_TRUE(WsGateway::waitFor([&] { return proc.state() == QProcess::NotRunning; }, kQuitMs))
        << "terminal did not quit";
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().constData();

    ASSERT_GE(subscribed.size(), 2) << "the terminal reconnected after the drop";
    for (const QString& channel : channels)
        EXPECT_TRUE(first.contains(channel)) << channel.toStdString();
    EXPECT_TRUE(missingAfterDrop().isEmpty()) << "every subscription was restored on the new connection; missing "
                                              << QStringList(missingAfterDrop().values()).join(u' ').toStdString();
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
