// Local WebSocket gateway for tests, bound to loopback only.
#include "WsGateway.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace quorvane::testkit {

// Runs loopback test peers on the Qt event loop of the thread that owns them, so nothing arrives
// unless that loop turns, as waitFor() makes it do. WsGateway gives a connection an index on
// arrival, records its frames, then writes the script's replies back on the same socket. The
// channel queries replay those recorded frames, so their answers depend on recording and on
// clearFrames(). The other gateways sit on a bare QTcpServer, which lets them stop partway through
// the protocol. Call listen() before baseUrl(), since the port is not known earlier.
WsGateway::WsGateway(QObject* parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("test-gateway"), QWebSocketServer::NonSecureMode, this)) {
    connect(m_server, &QWebSocketServer::newConnection, this, &WsGateway::onNewConnection);
}

WsGateway::~WsGateway() {
    // Null entries are connections that have already closed.
    for (QWebSocket* s : std::as_const(m_sockets))
        if (s) {
            // Disconnecting first keeps abort() from running the disconnected handler, which would
            // change m_sockets and emit connectionClosed from an object being destroyed.
            s->disconnect(this);
            s->abort();
        }
    m_server->close();
}

bool WsGateway::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }

// Replaces the plain server with a secure one, because the mode of a QWebSocketServer is fixed
// when it is built. The swap happens once: a later call keeps the first certificate and key and
// just listens.
bool WsGateway::listenTls(const QByteArray& certPem, const QByteArray& keyPem, quint16 port) {
    if (!m_secure) {
        delete m_server;
        m_server = new QWebSocketServer(QStringLiteral("test-gateway"), QWebSocketServer::SecureMode, this);
        // The constructor's connection went with the deleted server, so the new one needs its own.
        connect(m_server, &QWebSocketServer::newConnection, this, &WsGateway::onNewConnection);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(certPem, QSsl::Pem));
        // The key must be an elliptic-curve key; QSslKey is told the algorithm and does not detect
        // it.
        conf.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
        // Clients are not asked for a certificate of their own.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server->setSslConfiguration(conf);
        m_secure = true;
    }
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 WsGateway::port() const { return m_server->serverPort(); }

QString WsGateway::baseUrl() const {
    return (m_secure ? QStringLiteral("wss://127.0.0.1:%1") : QStringLiteral("ws://127.0.0.1:%1")).arg(port());
}

void WsGateway::onNewConnection() {
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        // Taken before the append, so it equals the socket's position in m_sockets and m_urls.
        // Slots are nulled on close and not removed, so an index stays valid: the third connection
        // is 2 even if the first two have gone.
        const int index = static_cast<int>(m_sockets.size());
        // A pending socket starts as a child of the server; moving it here ties its life to the
        // gateway instead.
        socket->setParent(this);
        m_sockets.append(socket);
        m_urls.append(socket->requestUrl());
        // The frame is stored before the signal, so a slot on frameReceived already finds it in
        // frames(). The script runs last, and its replies go out in list order.
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket, index](const QString& text) {
            if (m_recording)
                m_frames.append({index, text});
            emit frameReceived(index, text);
            if (m_script)
                for (const QString& reply : m_script(text))
                    socket->sendTextMessage(reply);
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& bytes) {
            if (m_recording)
                m_binaryFrames.append(bytes);
            if (m_binaryScript)
                for (const QByteArray& reply : m_binaryScript(bytes))
                    socket->sendBinaryMessage(reply);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, index]() {
            // The slot is cleared before the signal goes out, so a listener sees the connection as
            // gone, and a second disconnected signal finds null and does nothing. The socket is
            // the sender here, so it is deleted later and not on the spot.
            if (QWebSocket* s = m_sockets.value(index)) {
                m_sockets[index] = nullptr;
                s->deleteLater();
                emit connectionClosed(index);
            }
        });
        // Emitted once the handlers are attached, so a slot may send on this index at once.
        emit connectionOpened(index);
    }
}

QStringList WsGateway::frameTexts() const {
    QStringList out;
    for (const Frame& f : m_frames)
        out.append(f.text);
    return out;
}

QStringList WsGateway::frameTexts(int connection) const {
    QStringList out;
    for (const Frame& f : m_frames)
        if (f.connection == connection)
            out.append(f.text);
    return out;
}

// Replays the recorded frames in order and lets the last match win: subscribe, unsubscribe,
// subscribe gives true. Matching is on raw text, so the JSON must be compact, without a space
// after the colon.
bool WsGateway::channelOpen(int connection, const QString& channel) const {
    bool open = false;
    // The closing quote is part of the pattern, so "trades:ES" does not match a frame for
    // "trades:ESX".
    const QString named = QStringLiteral("\"channel\":\"%1\"").arg(channel);
    for (const Frame& f : m_frames) {
        if (f.connection != connection || !f.text.contains(named))
            continue;
        // The quote before subscribe keeps this from matching inside "unsubscribe".
        if (f.text.contains(QLatin1String("\"type\":\"subscribe\"")))
            open = true;
        else if (f.text.contains(QLatin1String("\"type\":\"unsubscribe\"")))
            open = false;
    }
    return open;
}

QStringList WsGateway::openChannels(int connection) const {
    QSet<QString> open;
    for (const Frame& f : m_frames) {
        if (f.connection != connection)
            continue;
        // Takes what follows the first "channel":" up to the next quote:
        // {"type":"subscribe","channel":"trades:ES"} leaves trades:ES"} and then trades:ES. A
        // frame without a channel yields an empty string and is skipped.
        const QString channel = f.text.section(QLatin1String("\"channel\":\""), 1).section(QLatin1Char('"'), 0, 0);
        if (channel.isEmpty())
            continue;
        if (f.text.contains(QLatin1String("\"type\":\"subscribe\"")))
            open.insert(channel);
        else if (f.text.contains(QLatin1String("\"type\":\"unsubscribe\"")))
            open.remove(channel);
    }
    QStringList out(open.begin(), open.end());
    // QSet has no stable order, so the sort is what makes the result comparable in a test.
    out.sort();
    return out;
}

int WsGateway::openConnections() const {
    int n = 0;
    // A socket in the middle of its close handshake still has a slot but is not counted.
    for (QWebSocket* s : m_sockets)
        n += (s && s->state() == QAbstractSocket::ConnectedState) ? 1 : 0;
    return n;
}

void WsGateway::sendToAll(const QString& text) {
    for (QWebSocket* s : std::as_const(m_sockets))
        if (s && s->state() == QAbstractSocket::ConnectedState)
            s->sendTextMessage(text);
}

bool WsGateway::sendTo(int connection, const QString& text) {
    // value() gives null for an index out of range as well as for a closed connection, so both
    // return false. A true result means the frame was queued, not that the client has it.
    QWebSocket* s = m_sockets.value(connection);
    if (!s || s->state() != QAbstractSocket::ConnectedState)
        return false;
    s->sendTextMessage(text);
    return true;
}

void WsGateway::sendBinaryToAll(const QByteArray& bytes) {
    for (QWebSocket* s : std::as_const(m_sockets))
        if (s && s->state() == QAbstractSocket::ConnectedState)
            s->sendBinaryMessage(bytes);
}

bool WsGateway::sendBinaryTo(int connection, const QByteArray& bytes) {
    QWebSocket* s = m_sockets.value(connection);
    if (!s || s->state() != QAbstractSocket::ConnectedState)
        return false;
    s->sendBinaryMessage(bytes);
    return true;
}

qint64 WsGateway::pendingBytes(int connection) const {
    QWebSocket* s = m_sockets.value(connection);
    return s ? s->bytesToWrite() : 0;
}

// An abort can run the disconnected handler during this loop. That handler nulls a slot without
// changing the list's length, so the iteration stays valid. The polite close finishes later, as
// the event loop turns.
void WsGateway::dropAll(bool abortive) {
    for (QWebSocket* s : std::as_const(m_sockets))
        if (s) {
            if (abortive)
                s->abort();
            else
                s->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("test drop"));
        }
}

// The predicate is tested before the clock, so a condition that already holds succeeds even with a
// timeout of 0. Slots and scripts run inside this call.
bool WsGateway::waitFor(const std::function<bool()>& predicate, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Yields the processor between rounds when no events are waiting.
        QThread::msleep(1);
    }
    return true;
}

// Counts text frames recorded since the last clearFrames(); with recording off the number does not
// grow.
bool WsGateway::waitForFrames(int count, int timeoutMs) const {
    return waitFor([&] { return m_frames.size() >= count; }, timeoutMs);
}

// Counts connections open at this moment, not those accepted so far.
bool WsGateway::waitForConnections(int count, int timeoutMs) const {
    return waitFor([&] { return openConnections() >= count; }, timeoutMs);
}

RefusingGateway::RefusingGateway(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this]() {
        // One clock serves all instances and starts at the first connection to any of them, so
        // times from two gateways can be compared. Use the differences; the origin means nothing.
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            m_times.append(clock.elapsed());
            s->abort();
            s->deleteLater();
        }
    });
}

bool RefusingGateway::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

QString RefusingGateway::baseUrl() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server->serverPort()); }

SilentGateway::SilentGateway(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            ++m_accepted;
            // What the client sends is read and dropped, so its bytes never fill a buffer.
            connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
            // This gateway does not close a socket itself while it runs, so a disconnect is
            // counted as the client's doing.
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                ++m_ended;
                s->deleteLater();
            });
        }
    });
}

bool SilentGateway::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

// The flag changes the scheme alone. The server speaks plain TCP either way, so a TLS client's
// hello goes unanswered.
QString SilentGateway::baseUrl(bool tls) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? "wss" : "ws").arg(m_server->serverPort());
}

namespace {

// Reads a WebSocket upgrade request into `head` and answers it once it is whole; true from then on.
bool answerUpgrade(QTcpSocket* s, QByteArray& head, const QByteArray& bytes) {
    // The request may come in several reads, so the bytes gather here until the blank line that
    // ends the headers.
    head += bytes;
    if (!head.contains("\r\n\r\n"))
        return false;
    QByteArray key;
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("sec-websocket-key:"))
            key = line.mid(line.indexOf(':') + 1).trimmed();
    // The accept value RFC 6455 asks for: the client's key with a fixed string appended, hashed
    // with SHA-1, in base64. A client checks it and fails the handshake on a mismatch.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    s->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Accept: " +
             accept + "\r\n\r\n");
    head.clear();
    return true;
}

} // namespace

MuteAfterUpgradeGateway::MuteAfterUpgradeGateway(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            struct Upgrade {
                QByteArray head;
                bool done = false;
            };
            // Shared with the readyRead handler, which keeps it alive for as long as the socket's
            // connection exists.
            auto up = std::make_shared<Upgrade>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, up] {
                // Read before the check, so that bytes are drained after the upgrade too.
                const QByteArray bytes = s->readAll();
                if (up->done)
                    return; // upgraded: everything after it goes unanswered
                if (answerUpgrade(s, up->head, bytes)) {
                    up->done = true;
                    ++m_upgraded;
                }
            });
        }
    });
}

LatePongGateway::LatePongGateway(int pongDelayMs, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_pongDelayMs(pongDelayMs) {
    connect(m_server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            struct Link {
                QByteArray head;
                QByteArray in;
                bool upgraded = false;
            };
            auto link = std::make_shared<Link>();
            connect(s, &QTcpSocket::readyRead, s, [this, s, link] {
                const QByteArray bytes = s->readAll();
                if (!link->upgraded) {
                    link->upgraded = answerUpgrade(s, link->head, bytes);
                    return;
                }
                // A read can end inside a frame or hold several, so bytes are kept across reads
                // and the loop takes whole frames off the front.
                link->in += bytes;
                // Client frames are masked (RFC 6455, 5.3): opcode, length, mask, payload.
                for (;;) {
                    // Fetched anew on each pass, because remove() below changes the buffer.
                    const auto* p = reinterpret_cast<const uchar*>(link->in.constData());
                    const qsizetype avail = link->in.size();
                    if (avail < 2)
                        return;
                    // The low seven bits are the length, or 126 or 127 when a 16-bit or 64-bit
                    // big-endian length follows. Bytes 81 FE 01 00 give 126, then (1 << 8) | 0 =
                    // 256, with a header of 4.
                    quint64 length = p[1] & 0x7F;
                    qsizetype header = 2;
                    if (length == 126) {
                        if (avail < 4)
                            return;
                        length = (quint64(p[2]) << 8) | p[3];
                        header = 4;
                    } else if (length == 127) {
                        if (avail < 10)
                            return;
                        length = 0;
                        for (int i = 0; i < 8; ++i)
                            length = (length << 8) | p[2 + i];
                        header = 10;
                    }
                    // The 4 is the mask key between header and payload; for the 256-byte frame
                    // above, 4 + 4 + 256 = 264 bytes must be there.
                    const qsizetype whole = header + 4 + qsizetype(length);
                    if (avail < whole)
                        return;
                    const int opcode = p[0] & 0x0F;
                    QByteArray payload = link->in.mid(header + 4, qsizetype(length));
                    // Payload byte i is XORed with mask byte i mod 4, so byte 5 uses mask byte 1.
                    // This reads the mask from the buffer and must come before the frame is
                    // removed.
                    for (qsizetype i = 0; i < payload.size(); ++i)
                        payload[i] = char(payload[i] ^ link->in[header + (i & 3)]);
                    link->in.remove(0, whole);
                    // Frames other than pings are consumed without an answer, a close frame
                    // included.
                    if (opcode != 0x9)
                        continue;
                    ++m_pings;
                    // With the socket as context, the timer does not fire once the socket is gone.
                    // The payload is copied, so overlapping pings get their own pongs.
                    QTimer::singleShot(m_pongDelayMs, s, [s, payload] {
                        // 0x8A is a final frame with the pong opcode. Server frames carry no mask,
                        // and a control frame holds at most 125 bytes, so one length byte is
                        // enough.
                        s->write(QByteArray(1, char(0x8A)) + char(payload.size()) + payload);
                    });
                }
            });
        }
    });
}

bool LatePongGateway::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

QString LatePongGateway::baseUrl() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server->serverPort()); }

bool MuteAfterUpgradeGateway::listen() { return m_server->listen(QHostAddress::LocalHost, 0); }

QString MuteAfterUpgradeGateway::baseUrl() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_server->serverPort());
}

} // namespace quorvane::testkit
