// The MetaTrader bridge on an ephemeral loopback port: the token handshake, a second terminal
// turned away, lines split and joined across reads, and a peer that never ends its line.
#include "trading/sessions/MtBridgeSession.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Client end of the bridge for these tests: a plain socket in the test's own process that connects
// on construction, sends raw bytes and gathers whatever comes back. The tests alternate its writes
// with Qt waits, which run the event loop so that both ends can make progress.
struct Terminal {
    explicit Terminal(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // True once the TCP connection is up, which says nothing about the token; whether the
        // session keeps the connection is checked separately.
        connected = socket.waitForConnected(2000);
    }
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        // Pushes the bytes out now, so two writes with a wait between them can reach the session
        // as two reads.
        socket.flush();
    }
    // Searches everything received on this connection, not just the newest bytes, so a needle
    // split across reads is still found and one that came earlier returns at once. A timeout
    // returns what has arrived so far, so callers must check the content.
    QByteArray readUntil(const QByteArray& needle, int ms = 2000) {
        (void)QTest::qWaitFor(
            [&] {
                got += socket.readAll();
                return got.contains(needle);
            },
            ms);
        return got;
    }
    QTcpSocket socket;
    QByteArray got;
    bool connected = false;
};

} // namespace

TEST(MtBridgeSession, HandshakeSecondTerminalAndSplitLines) {
    MtBridgeSession s;
    QStringList errors;
    QObject::connect(&s, &MtBridgeSession::errorOccurred, [&](const QString& e) { errors << e; });
    QSignalSpy depth(&s, &MtBridgeSession::marketDepthReceived);
    QSignalSpy positions(&s, &MtBridgeSession::positionUpdate);
    // Port 0 lets the system pick a free port, hence the read of `listeningPort()` afterwards. The
    // padded, lower-case and blank symbols should come back as just EURUSD and XAUUSD in the
    // subscribe reply.
    ASSERT_TRUE(s.listen(0, "t0k3n", {" eurusd ", "", "xauusd"}));
    const quint16 port = s.listeningPort();
    ASSERT_NE(port, 0);

    Terminal bad(port);
    ASSERT_TRUE(bad.connected);
    bad.write("{\"t\":\"hello\",\"token\":\"T0K3N\"}\n");
    EXPECT_TRUE(bad.readUntil("bad token").contains("\"ok\":false")) << "a token differing in case is refused";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bad.socket.state() == QAbstractSocket::UnconnectedState; }, 2000));
    EXPECT_FALSE(s.isLive());
    // `value(0)` gives an empty string if no error came, so the check fails without indexing an
    // empty list.
    EXPECT_EQ(errors.value(0), QStringLiteral("rejected connection (bad/missing token)"));

    Terminal good(port);
    ASSERT_TRUE(good.connected);
    // The hello split across two writes, then a depth and an empty positions line in one.
    good.write("{\"t\":\"hello\",\"tok");
    // Runs the event loop so the first half, cut inside the `token` key and without a newline, can
    // be read on its own.
    QTest::qWait(50);
    good.write("en\":\"t0k3n\",\"mt\":5,\"proto\":1}\n");
    const QByteArray reply = good.readUntil("subscribe");
    EXPECT_TRUE(reply.contains("\"ok\":true"));
    EXPECT_TRUE(reply.contains("[\"EURUSD\",\"XAUUSD\"]")) << reply.toStdString();
    ASSERT_TRUE(s.isLive());

    Terminal second(port);
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.socket.state() == QAbstractSocket::UnconnectedState; }, 2000))
        << "a second terminal is turned away";
    EXPECT_TRUE(s.isLive()) << "the first one stays";

    good.write("{\"t\":\"depth\",\"sym\":\"EURUSD\",\"bids\":[{\"price\":1.1,\"size\":3}],\"asks\":[]}\n"
               "{\"t\":\"positions\",\"items\":[]}\nnot json\n{\"t\":\"hello\",\"token\":\"t0k3n\"}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return depth.size() == 1; }, 2000));
    // The lines after the depth should raise no positions signal; an absence can't be waited for,
    // so they get a fixed time to be handled.
    QTest::qWait(100);
    EXPECT_EQ(depth.at(0).at(0).toString(), QStringLiteral("EURUSD"));
    EXPECT_EQ(positions.size(), 0);
    EXPECT_EQ(good.got.count("welcome"), 1) << "a second hello gets no second welcome";
}

// A local program that connects and never says the token is closed after the hello's wait, and
// the trader's own terminal gets in; a terminal that did say it stays.
TEST(MtBridgeSession, AConnectionThatGivesNoTokenIsClosedSoTheTerminalGetsIn) {
    MtBridgeSession s;
    // 300 ms keeps the test short and is the "0.3 s" expected in the error text below.
    s.setHelloDeadlineMsForTesting(300);
    QStringList errors;
    QObject::connect(&s, &MtBridgeSession::errorOccurred, [&](const QString& e) { errors << e; });
    ASSERT_TRUE(s.listen(0, "tok", {"EURUSD"}));
    const quint16 port = s.listeningPort();
    Terminal squatter(port);
    ASSERT_TRUE(squatter.connected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return squatter.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    // Comparing the whole list also proves that the closed connection was reported exactly once.
    EXPECT_EQ(errors, QStringList{QStringLiteral("a connection to 127.0.0.1:%1 gave no token within 0.3 s — closed, "
                                                 "so your terminal's EA can connect")
                                      .arg(port)});
    Terminal ea(port);
    ASSERT_TRUE(ea.connected);
    ea.write("{\"t\":\"hello\",\"token\":\"tok\"}\n");
    EXPECT_TRUE(ea.readUntil("subscribe", 5000).contains("\"ok\":true"));
    ASSERT_TRUE(s.isLive());
    // The hello's wait, run out now, leaves it in.
    for (QTimer* t : s.findChildren<QTimer*>())
        QMetaObject::invokeMethod(t, "timeout");
    // Lets anything the forced timeouts queued run before the connection is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ea.socket.state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(s.isLive());
    EXPECT_EQ(errors.size(), 1);
}

TEST(MtBridgeSession, AnEndlessLineClosesTheConnection) {
    MtBridgeSession s;
    ASSERT_TRUE(s.listen(0, "tok", {}));
    Terminal t(s.listeningPort());
    ASSERT_TRUE(t.connected);
    t.write("{\"t\":\"hello\",\"token\":\"tok\"}\n");
    // Being live first means the token was accepted, so the later close can't be put down to a
    // missing hello.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.isLive(); }, 2000));
    const QByteArray chunk(64 * 1024, 'x');
    // At most 20 chunks of 65,536 bytes, 1,310,720 in all, without a newline; the loop ends early
    // once the client sees the close.
    for (int i = 0; i < 20 && t.socket.state() == QAbstractSocket::ConnectedState; ++i) {
        t.write(chunk);
        QTest::qWait(5);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.isLive(); }, 3000));
}

TEST(MtBridgeSession, SelfTestAndBusyPort) {
    QString report;
    EXPECT_TRUE(MtBridgeSession::runSelfTest(&report)) << report.toStdString();
    EXPECT_TRUE(report.endsWith("RESULT: ALL PASS\n"));
    MtBridgeSession a;
    ASSERT_TRUE(a.listen(0, "x", {}));
    MtBridgeSession b;
    // The spy must exist before `listen`, as the bind failure is expected to be reported by the
    // time that call returns.
    QSignalSpy errors(&b, &MtBridgeSession::errorOccurred);
    // `a` still holds this port, so the second bind has to fail.
    EXPECT_FALSE(b.listen(a.listeningPort(), "x", {}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().startsWith(QStringLiteral("cannot bind 127.0.0.1:")));
}
