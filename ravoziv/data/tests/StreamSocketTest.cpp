// The stream's WebSocket against real peers on loopback: messages of every length class both
// ways over ws:// and wss:// (the test kit's gateway, a QWebSocketServer), hostile frames, a ping
// storm whose pongs no one reads and refused upgrades from a hand-written server, and a
// terminal-side stream client on a plain
// gateway that never sets up TLS (checked in a child process, whose TLS state is its own).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

#include "data/crypto/tests/CryptoTestTls.h"
#include "Deadlines.h"
#include "Sandbox.h"
#include "WsGateway.h"
#include "data/StreamSocket.h"
#include "data/WsStreamClient.h"

using namespace quorvane;
using testkit::kMustHappenMs;
using testkit::WsGateway;

namespace {

// What one socket heard.
struct Heard {
    int connected = 0;
    int disconnected = 0;
    int pongs = 0;
    QStringList texts;
    explicit Heard(StreamSocket& s) {
        QObject::connect(&s, &StreamSocket::connected, [this] { ++connected; });
        QObject::connect(&s, &StreamSocket::disconnected, [this] { ++disconnected; });
        QObject::connect(&s, &StreamSocket::pong, [this](quint64, const QByteArray&) { ++pongs; });
        QObject::connect(&s, &StreamSocket::textMessageReceived,
                         [this](const QByteArray& t) { texts << QString::fromUtf8(t); });
    }
};

// Messages in each of the frame header's length classes, one past the gateway's fragment size
// (it sends that one as several frames), and text beyond ASCII.
QStringList lengthClasses() {
    return {QStringLiteral("{\"type\":\"ping\"}"), QString(300, QLatin1Char('a')), QString(70000, QLatin1Char('b')),
            QString(1200 * 1024, QLatin1Char('c')), QStringLiteral("ES 4\u202f512.25 \u2212 \u0394 \u20ac \U0001F4C8")};
}

void exchangeEveryLengthClass(WsGateway& gateway) {
    StreamSocket socket;
    Heard heard(socket);
    socket.open(QUrl(gateway.baseUrl() + QStringLiteral("/ws?token=t")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return heard.connected == 1; }, kMustHappenMs));
    EXPECT_EQ(gateway.requestUrl(0).query(), QStringLiteral("token=t"));
    const QStringList messages = lengthClasses();
    for (const QString& m : messages)
        EXPECT_EQ(socket.sendTextMessage(m), m.toUtf8().size());
    ASSERT_TRUE(gateway.waitForFrames(int(messages.size())));
    EXPECT_EQ(gateway.frameTexts(), messages);
    for (const QString& m : messages)
        gateway.sendToAll(m);
    ASSERT_TRUE(WsGateway::waitFor([&] { return heard.texts.size() == messages.size(); }, kMustHappenMs));
    EXPECT_EQ(heard.texts, messages);
    socket.ping();
    ASSERT_TRUE(WsGateway::waitFor([&] { return heard.pongs == 1; }, kMustHappenMs));
    socket.close();
    ASSERT_TRUE(
        WsGateway::waitFor([&] { return heard.disconnected == 1 && gateway.openConnections() == 0; }, kMustHappenMs));
    EXPECT_FALSE(socket.isOpen());
}

} // namespace

TEST(StreamSocket, EveryLengthClassCrossesAPlainGatewayBothWays) {
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    exchangeEveryLengthClass(gateway);
}

TEST(StreamSocket, EveryLengthClassCrossesATlsGatewayBothWays) {
    const testkit::TestPki& pki = cryptotest::trustedPki();
    ASSERT_FALSE(pki.serverCertPem.isEmpty());
    WsGateway gateway;
    ASSERT_TRUE(gateway.listenTls(pki.serverCertPem, pki.serverKeyPem));
    ASSERT_TRUE(gateway.baseUrl().startsWith(QLatin1String("wss://")));
    exchangeEveryLengthClass(gateway);
}

// A message over the stream's cap from a wss:// gateway, as from a plain one: the connection
// ends instead of the whole message being kept in memory and handed on.
TEST(StreamSocket, AMessageOverTheCapFromATlsGatewayEndsTheConnection) {
    const testkit::TestPki& pki = cryptotest::trustedPki();
    ASSERT_FALSE(pki.serverCertPem.isEmpty());
    WsGateway gateway;
    ASSERT_TRUE(gateway.listenTls(pki.serverCertPem, pki.serverKeyPem));
    StreamSocket socket;
    Heard heard(socket);
    socket.open(QUrl(gateway.baseUrl() + QStringLiteral("/ws")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return heard.connected == 1; }, kMustHappenMs));
    gateway.sendToAll(QString(StreamSocket::kMaxMessageBytes + 1, QLatin1Char('x')));
    gateway.sendToAll(QStringLiteral("after"));
    ASSERT_TRUE(WsGateway::waitFor([&] { return heard.disconnected == 1 || heard.texts.size() == 2; }, kMustHappenMs));
    EXPECT_EQ(heard.disconnected, 1);
    EXPECT_TRUE(heard.texts.isEmpty()) << heard.texts.size() << " messages handed on";
}

TEST(StreamSocket, AGatewayCloseOrDropIsOneDisconnectAndTheSocketOpensAgain) {
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    StreamSocket socket;
    Heard heard(socket);
    for (const bool abortive : {false, true}) {
        const int round = heard.connected;
        socket.open(QUrl(gateway.baseUrl() + QStringLiteral("/ws")));
        ASSERT_TRUE(WsGateway::waitFor([&] { return heard.connected == round + 1; }, kMustHappenMs));
        gateway.dropAll(abortive);
        ASSERT_TRUE(WsGateway::waitFor([&] { return heard.disconnected == round + 1; }, kMustHappenMs));
    }
    // A refused attempt is a disconnect too: the stream client's back-off runs on it.
    testkit::RefusingGateway refusing;
    ASSERT_TRUE(refusing.listen());
    socket.open(QUrl(refusing.baseUrl() + QStringLiteral("/ws")));
    ASSERT_TRUE(WsGateway::waitFor([&] { return heard.disconnected == 3; }, kMustHappenMs));
    EXPECT_EQ(heard.connected, 2);
}

// A gateway that has hung takes the connection and never answers, over ws:// (no upgrade reply)
// and wss:// (no TLS handshake): the attempt ends as a failed one at its limit, so the stream
// client's back-off can try again. A socket that opened in time is not touched by its limit.
TEST(StreamSocket, AnOpenAHungGatewayNeverAnswersFailsAtItsLimit) {
    constexpr int kLimitMs = 150;
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "wss" : "ws");
        WsGateway gateway;
        ASSERT_TRUE(gateway.listen());
        StreamSocket opened;
        opened.setOpenTimeout(kLimitMs);
        Heard openedHeard(opened);
        opened.open(QUrl(gateway.baseUrl() + QStringLiteral("/ws")));
        ASSERT_TRUE(WsGateway::waitFor([&] { return openedHeard.connected == 1; }, kMustHappenMs));

        testkit::SilentGateway silent;
        ASSERT_TRUE(silent.listen());
        StreamSocket socket;
        socket.setOpenTimeout(kLimitMs);
        Heard heard(socket);
        socket.open(QUrl(silent.baseUrl(tls) + QStringLiteral("/ws")));
        ASSERT_TRUE(WsGateway::waitFor([&] { return heard.disconnected == 1; }, kMustHappenMs));
        EXPECT_EQ(heard.connected, 0);
        EXPECT_FALSE(socket.isOpen());
        ASSERT_TRUE(WsGateway::waitFor([&] { return silent.endedByClient() == 1; }, kMustHappenMs));
        EXPECT_EQ(silent.accepted(), 1);

        // The open socket's limit, armed before the silent one's, ran out before it.
        EXPECT_TRUE(opened.isOpen());
        EXPECT_EQ(openedHeard.disconnected, 0);
        opened.sendTextMessage(QStringLiteral("after the limit"));
        ASSERT_TRUE(gateway.waitForFrames(1));
        EXPECT_EQ(gateway.frameTexts(), QStringList{QStringLiteral("after the limit")});
    }
}

TEST(StreamSocket, OpeningAgainDropsTheOpenConnectionWithoutADisconnect) {
    const testkit::TestPki& pki = cryptotest::trustedPki();
    // From TLS to plain and from plain to plain: the stream client reconnects only on a
    // disconnect, so a silent drop is what keeps it from opening a third connection.
    for (const bool firstTls : {true, false}) {
        WsGateway first, second;
        ASSERT_TRUE(firstTls ? first.listenTls(pki.serverCertPem, pki.serverKeyPem) : first.listen());
        ASSERT_TRUE(second.listen());
        StreamSocket socket;
        Heard heard(socket);
        socket.open(QUrl(first.baseUrl() + QStringLiteral("/ws")));
        ASSERT_TRUE(WsGateway::waitFor([&] { return heard.connected == 1; }, kMustHappenMs));
        socket.open(QUrl(second.baseUrl() + QStringLiteral("/ws")));
        ASSERT_TRUE(WsGateway::waitFor(
            [&] { return heard.connected == 2 && first.openConnections() == 0 && second.openConnections() == 1; },
            kMustHappenMs));
        EXPECT_EQ(heard.disconnected, 0);
        EXPECT_TRUE(socket.isOpen());
    }
}

namespace {

// A server written by hand: it answers the upgrade (or refuses it) as told, then writes the
// given bytes and keeps what the client sends after the upgrade.
class RawWsServer {
public:
    std::function<QByteArray(const QByteArray& accept)> reply = [](const QByteArray& accept) {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " +
               accept + "\r\n\r\n";
    };
    QByteArray afterUpgrade;
    QByteArray fromClient;
    // After the upgrade the server reads nothing more: what the client sends piles up in the
    // kernel's buffers and then in the client's own.
    bool deafAfterUpgrade = false;

    RawWsServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer] {
                if (m_upgraded && deafAfterUpgrade)
                    return;
                m_request += peer->readAll();
                if (m_upgraded) {
                    fromClient += m_request;
                    m_request.clear();
                    return;
                }
                const qsizetype end = m_request.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                QByteArray key;
                for (const QByteArray& line : m_request.left(end).split('\n'))
                    if (line.toLower().startsWith("sec-websocket-key:"))
                        key = line.mid(18).trimmed();
                const QByteArray accept =
                    QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                        .toBase64();
                m_upgraded = true;
                if (deafAfterUpgrade)
                    peer->setReadBufferSize(1);
                m_request.remove(0, end + 4);
                peer->write(reply(accept) + afterUpgrade);
            });
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_server.serverPort())); }
    // The status code of the client's close frame, or -1 while it sent none.
    int closeCode() const {
        for (qsizetype pos = 0; pos + 6 <= fromClient.size();) {
            const auto* p = reinterpret_cast<const uchar*>(fromClient.constData() + pos);
            const int length = p[1] & 0x7F; // the client sends only short frames here
            if ((p[0] & 0x0F) == 0x8 && length >= 2 && pos + 6 + length <= fromClient.size())
                return ((p[6] ^ p[2]) << 8) | (p[7] ^ p[3]);
            pos += 6 + length;
        }
        return -1;
    }

private:
    QTcpServer m_server;
    QByteArray m_request;
    bool m_upgraded = false;
};

QByteArray serverFrame(int firstByte, const QByteArray& payload) {
    QByteArray f(1, char(firstByte));
    if (payload.size() < 126) {
        f.append(char(payload.size()));
    } else {
        f.append(char(126));
        f.append(char(payload.size() >> 8));
        f.append(char(payload.size() & 0xff));
    }
    return f + payload;
}

} // namespace

TEST(StreamSocket, HostileFramesCloseWithTheirCodeAndWellFormedOnesArrive) {
    const QByteArray over = QByteArray::fromHex("817f") + QByteArray::fromHex("0000000010000000");
    struct Case {
        const char* what;
        QByteArray bytes;
        int closeCode; // -1: no close from the client
        QStringList texts;
    } cases[] = {
        {"a text in two fragments around a ping",
         serverFrame(0x01, "ES 45") + serverFrame(0x89, "hb") + serverFrame(0x80, "12.25"),
         -1,
         {QStringLiteral("ES 4512.25")}},
        {"a masked frame", QByteArray::fromHex("8182") + QByteArray::fromHex("01020304") + "xy", 1002, {}},
        {"a reserved bit", serverFrame(0xC1, "x"), 1002, {}},
        {"a continuation without a message", serverFrame(0x80, "x"), 1002, {}},
        {"a message over the cap", over, 1009, {}},
        {"text that is not UTF-8", serverFrame(0x81, QByteArray::fromHex("c328")), 1007, {}},
        // Past the first eight bytes, at the tail, overlong and a surrogate: all refused.
        {"a broken pair after an ASCII run", serverFrame(0x81, "ES 4512.25 " + QByteArray::fromHex("c328")), 1007, {}},
        {"a cut sequence at the end", serverFrame(0x81, "ES 4512.2" + QByteArray::fromHex("e282")), 1007, {}},
        {"an overlong slash", serverFrame(0x81, "ESZ6 ESZ6 " + QByteArray::fromHex("c0af")), 1007, {}},
        {"an encoded surrogate", serverFrame(0x81, "ESZ6/ESH7:" + QByteArray::fromHex("eda080")), 1007, {}},
        {"text beyond ASCII after an ASCII run after a ping",
         serverFrame(0x89, "hb") + serverFrame(0x81, "ES 4512.25 \xe2\x82\xac \xf0\x9f\x93\x88"),
         -1,
         {QStringLiteral("ES 4512.25 \u20ac \U0001F4C8")}},
        {"a fragmented ping", serverFrame(0x09, "x"), 1002, {}},
        {"a close from the server", serverFrame(0x88, QByteArray::fromHex("03e9")), 1001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawWsServer server;
        server.afterUpgrade = c.bytes;
        StreamSocket socket;
        Heard heard(socket);
        socket.open(server.url());
        if (c.closeCode < 0) {
            ASSERT_TRUE(WsGateway::waitFor([&] { return heard.texts.size() == c.texts.size(); }, kMustHappenMs));
            // The ping inside the message was answered with its payload.
            ASSERT_TRUE(WsGateway::waitFor([&] { return server.fromClient.size() >= 8; }, kMustHappenMs));
            EXPECT_EQ(uchar(server.fromClient[0]), 0x8A);
            EXPECT_EQ(heard.disconnected, 0);
        } else {
            ASSERT_TRUE(WsGateway::waitFor([&] { return heard.disconnected == 1; }, kMustHappenMs));
            ASSERT_TRUE(WsGateway::waitFor([&] { return server.closeCode() >= 0; }, kMustHappenMs));
            EXPECT_EQ(server.closeCode(), c.closeCode);
        }
        EXPECT_EQ(heard.connected, 1);
        EXPECT_EQ(heard.texts, c.texts);
    }
}

// A gateway that pings without end and reads none of the pongs: the socket's unsent bytes stay
// bounded (a pong may go unsent while older ones wait, as the protocol allows), and a message
// after the storm still arrives.
TEST(StreamSocket, APingStormFromAGatewayThatDoesNotReadLeavesTheUnsentBytesBounded) {
    RawWsServer server;
    server.deafAfterUpgrade = true;
    constexpr int kPings = 4'000'000; // 8 MB of pings: 24 MB of pongs, far past the kernel's buffers
    server.afterUpgrade.reserve(kPings * 2 + 16);
    for (int i = 0; i < kPings; ++i)
        server.afterUpgrade += serverFrame(0x89, QByteArray());
    server.afterUpgrade += serverFrame(0x81, "after the storm");
    StreamSocket socket;
    Heard heard(socket);
    socket.open(server.url());
    ASSERT_TRUE(WsGateway::waitFor([&] { return !heard.texts.isEmpty(); }, kMustHappenMs));
    EXPECT_EQ(heard.texts, QStringList{QStringLiteral("after the storm")});
    auto* tcp = socket.findChild<QTcpSocket*>();
    ASSERT_NE(tcp, nullptr);
    EXPECT_LE(tcp->bytesToWrite(), 1 << 20) << "pongs no one reads are kept for the gateway";
    EXPECT_EQ(heard.disconnected, 0);
}

TEST(StreamSocket, AnUpgradeThatIsNotAcceptedNeverConnects) {
    const std::function<QByteArray(const QByteArray&)> replies[] = {
        [](const QByteArray&) { return QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); },
        [](const QByteArray&) {
            return QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Accept: d3Jvbmc=\r\n\r\n");
        },
        [](const QByteArray& accept) {
            return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Accept: " +
                   accept + "\r\n\r\n";
        },
    };
    for (const auto& reply : replies) {
        RawWsServer server;
        server.reply = reply;
        server.afterUpgrade = serverFrame(0x81, "never read");
        StreamSocket socket;
        Heard heard(socket);
        socket.open(server.url());
        ASSERT_TRUE(WsGateway::waitFor([&] { return heard.disconnected == 1; }, kMustHappenMs));
        EXPECT_EQ(heard.connected, 0);
        EXPECT_TRUE(heard.texts.isEmpty());
    }
}

namespace {

bool tlsBackendLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqopensslbackend");
}

} // namespace

// Run by the test below in a process of its own: the stream client on a plain gateway.
TEST(StreamSocketChild, PlainStreamLeavesTlsAlone) {
    const QByteArray gateway = qgetenv("QUORVANE_STREAM_TLS_CHILD");
    if (gateway.isEmpty())
        GTEST_SKIP() << "runs only as the plain-stream child";
    testkit::Sandbox sandbox;
    sandbox.setEnv("QUORVANE_WS_URL", gateway);
    sandbox.setEnv("QUORVANE_WS_TOKEN", QByteArray());
    WsStreamClient client{nullptr};
    client.subscribeSymbol(QStringLiteral("ES"));
    client.start();
    ASSERT_TRUE(WsGateway::waitFor([&] { return client.isConnected(); }, kMustHappenMs));
    EXPECT_FALSE(tlsBackendLoaded());
    client.stop();
}

TEST(StreamSocket, ATerminalOnAPlainStreamNeverSetsUpTls) {
    WsGateway gateway;
    ASSERT_TRUE(gateway.listen());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_STREAM_TLS_CHILD"), gateway.baseUrl());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StreamSocketChild.PlainStreamLeavesTlsAlone")});
    ASSERT_TRUE(child.waitForStarted(kMustHappenMs));
    ASSERT_TRUE(WsGateway::waitFor([&] { return child.state() == QProcess::NotRunning; }, kMustHappenMs));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    // The child's subscription reached the gateway over the plain socket.
    EXPECT_TRUE(gateway.frameTexts().join(QLatin1Char('\n')).contains(QLatin1String("trades:ES")));
}
