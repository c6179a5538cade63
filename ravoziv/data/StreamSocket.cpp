// The stream's WebSocket: plain ws:// over a QTcpSocket, wss:// through a QWebSocket made on
// first use. See StreamSocket.h.
#include "data/StreamSocket.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <array>
#include <cstring>
#include <utility>

#include "core/Logging.h"
#include "data/HttpRequestLine.h"
#include "data/QuietWake.h"
#include "data/WebSocketLimits.h"

namespace quorvane {

namespace {

// These are the opcodes of RFC 6455. Those from 0x8 up are control frames, which readFrames tells
// apart with one compare against kOpClose.
constexpr int kOpContinuation = 0x0;
constexpr int kOpText = 0x1;
constexpr int kOpBinary = 0x2;
constexpr int kOpClose = 0x8;
constexpr int kOpPing = 0x9;
constexpr int kOpPong = 0xA;

constexpr quint16 kCloseProtocolError = 1002;
constexpr quint16 kCloseBadData = 1007;
constexpr quint16 kCloseTooBig = 1009;

// An upgrade reply is a status line and a few headers; more than this is not one.
constexpr qsizetype kMaxUpgradeReplyBytes = 64 * 1024;

// Bytes waiting to be sent beyond which a ping gets no pong.
constexpr qint64 kMaxUnsentPongBytes = 64 * 1024;

// The server must answer with this same value: SHA-1 of the key with the protocol's fixed GUID
// appended, in Base64. The key is hashed as the Base64 text that was sent, not as its 16 raw
// bytes.
QByteArray acceptFor(const QByteArray& key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

// Offers no extension and no subprotocol; readUpgradeReply and the reserved-bit check in
// readFrames count on no extension being in use.
QByteArray upgradeRequest(const QUrl& url, const QByteArray& key) {
    return "GET " + http::requestTarget(url) + " HTTP/1.1\r\nHost: " + http::hostHeader(url, 80) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

// A Connection header may be a list, so "keep-alive, Upgrade" has to match "upgrade" while
// "upgraded" must not: whole items are compared, without regard to case or surrounding blanks.
bool hasToken(const QByteArray& list, const char* token) {
    for (const QByteArray& part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

StreamSocket::StreamSocket(QObject* parent) : QObject(parent) {}

StreamSocket::~StreamSocket() { dropPlain(); }

bool StreamSocket::isOpen() const {
    if (m_url.scheme() == QLatin1String("ws"))
        return m_state == State::Open;
    return m_secure && m_secure->state() == QAbstractSocket::ConnectedState;
}

QWebSocket* StreamSocket::secureSocket() {
    if (!m_secure) {
        m_secure = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        capIncomingMessages(*m_secure);
        // Before the forwarders: a slot they reach may open again, which starts the limit anew.
        connect(m_secure, &QWebSocket::connected, this, &StreamSocket::stopOpenTimer);
        connect(m_secure, &QWebSocket::disconnected, this, &StreamSocket::stopOpenTimer);
        // This slot has to stay ahead of the disconnected forwarder: Qt runs slots in the order
        // they were connected, so an owner's handler finds peerCloseCode() already set.
        connect(m_secure, &QWebSocket::disconnected, this, [this] {
            // Qt reports a link that just ended as an abnormal close of its own: no word of the far end.
            const quint16 code = quint16(m_secure->closeCode());
            if (!m_closingHere && code != 0 && code != 1005 && code != 1006 && code != 1015) {
                m_peerCloseCode = code;
                m_peerCloseReason = m_secure->closeReason();
            }
        });
        connect(m_secure, &QWebSocket::connected, this, &StreamSocket::connected);
        connect(m_secure, &QWebSocket::disconnected, this, &StreamSocket::disconnected);
        connect(m_secure, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { emit textMessageReceived(text.toUtf8()); });
        connect(m_secure, &QWebSocket::pong, this, &StreamSocket::pong);
        connect(m_secure, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray& bytes) { ignoreBinary(bytes.size()); });
    }
    return m_secure;
}

void StreamSocket::dropPlain() {
    m_state = State::Unconnected;
    m_in.clear();
    m_message.clear();
    m_inMessage = false;
    // m_tcp is null and the links are cut before the abort, so the unconnected state that abort()
    // reports does not reach onTcpUnconnected and no disconnected() is emitted.
    if (QTcpSocket* tcp = std::exchange(m_tcp, nullptr)) {
        tcp->disconnect(this);
        tcp->abort();
        // Deleted later, because open() may be running in a slot called from this very socket's
        // signal.
        tcp->deleteLater();
    }
}

void StreamSocket::open(const QUrl& url) {
    dropPlain();
    m_url = url;
    m_peerCloseCode = 0;
    m_peerCloseReason.clear();
    m_closingHere = false;
    m_binarySaid = false;
    stopOpenTimer();
    if (url.scheme() != QLatin1String("ws")) {
        // wss:// (and whatever else QWebSocket makes of an address) stays Qt's.
        secureSocket()->open(url);
        armOpenTimer();
        return;
    }
    if (m_secure) {
        const QSignalBlocker quiet(m_secure);
        m_secure->abort();
    }
    std::array<quint32, 4> nonce;
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    const QByteArray key = QByteArray(reinterpret_cast<const char*>(nonce.data()), sizeof nonce).toBase64();
    m_acceptKey = acceptFor(key);
    m_tcp = new QTcpSocket(this);
    m_upgradeRequest = upgradeRequest(url, key);
    connect(m_tcp, &QTcpSocket::connected, this, &StreamSocket::onTcpConnected);
    connect(m_tcp, &QTcpSocket::readyRead, this, &StreamSocket::onTcpReadable);
    // stateChanged is used rather than QTcpSocket::disconnected, which is not emitted for an
    // attempt that never connected: a refused connection falls back to UnconnectedState and must
    // be reported too.
    connect(m_tcp, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState)
            onTcpUnconnected();
    });
    // Set before connecting: onTcpUnconnected ignores an end seen in State::Unconnected, so an
    // attempt that failed at once would go unreported.
    m_state = State::Connecting;
    m_tcp->connectToHost(url.host(), quint16(url.port(80)));
    armOpenTimer();
}

// Armed after the attempt has begun: a socket that reports the old connection's end on the way
// would otherwise stop the new attempt's limit.
void StreamSocket::armOpenTimer() {
    if (m_openTimeoutMs <= 0)
        return;
    if (!m_openTimer) {
        m_openTimer = new QTimer(this);
        m_openTimer->setSingleShot(true);
        connect(m_openTimer, &QTimer::timeout, this, &StreamSocket::onOpenTimeout);
    }
    m_openTimer->start(m_openTimeoutMs);
}

void StreamSocket::close(quint16 code, const QString& reason) {
    if (m_url.scheme() != QLatin1String("ws")) {
        if (m_secure) {
            m_closingHere = true;
            m_secure->close(QWebSocketProtocol::CloseCode(code), reason);
        }
        return;
    }
    if (!m_tcp)
        return;
    if (m_state == State::Open) {
        // The code goes in network byte order, so 1000 (0x03E8) becomes 0x03 0xE8. A control frame
        // holds at most 125 bytes, which leaves 123 for the reason.
        QByteArray body(2, '\0');
        body[0] = char(code >> 8);
        body[1] = char(code & 0xff);
        body += reason.toUtf8().left(123);
        sendFrame(kOpClose, body);
        m_state = State::Closing;
        // disconnectFromHost writes out what is queued before it closes, so the close frame still
        // leaves; abort() would discard it.
        m_tcp->disconnectFromHost();
    } else if (m_state != State::Closing) {
        // No frame can be sent before the upgrade is accepted, so the attempt is cut off; abort()
        // leads to onTcpUnconnected and from there to disconnected().
        m_tcp->abort();
    }
}

void StreamSocket::ping(const QByteArray& payload) {
    if (m_url.scheme() != QLatin1String("ws")) {
        if (m_secure)
            m_secure->ping(payload);
        return;
    }
    if (m_state != State::Open)
        return;
    m_pingClock.start();
    sendFrame(kOpPing, payload.left(125));
}

qint64 StreamSocket::sendTextMessage(const QString& text) {
    if (m_url.scheme() != QLatin1String("ws"))
        return m_secure ? m_secure->sendTextMessage(text) : -1;
    if (m_state != State::Open)
        return -1;
    const QByteArray bytes = text.toUtf8();
    sendFrame(kOpText, bytes);
    return bytes.size();
}

void StreamSocket::sendFrame(int opcode, const QByteArray& payload) {
    // Every frame a client sends is masked (RFC 6455, 5.3).
    const qsizetype n = payload.size();
    QByteArray frame;
    frame.reserve(n + 14);
    frame.append(char(0x80 | opcode));
    // The length takes the shortest form the protocol allows: 100 fits in the second byte, 300 is
    // written as 126 followed by 0x01 0x2C, and from 65536 on 127 is followed by eight bytes.
    if (n < 126) {
        frame.append(char(0x80 | n));
    } else if (n < 65536) {
        frame.append(char(0x80 | 126));
        frame.append(char(n >> 8));
        frame.append(char(n & 0xff));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((quint64(n) >> shift) & 0xff));
    }
    const quint32 maskWord = QRandomGenerator::global()->generate();
    char mask[4];
    std::memcpy(mask, &maskWord, 4);
    frame.append(mask, 4);
    const qsizetype start = frame.size();
    frame.append(payload);
    char* out = frame.data() + start;
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(out[i] ^ mask[i & 3]);
    m_tcp->write(frame);
}

void StreamSocket::onTcpConnected() {
    m_state = State::Upgrading;
    m_tcp->write(m_upgradeRequest);
}

void StreamSocket::stopOpenTimer() {
    if (m_openTimer)
        m_openTimer->stop();
}

void StreamSocket::onOpenTimeout() {
    const bool secure = m_url.scheme() != QLatin1String("ws");
    const bool opening = secure ? m_secure && m_secure->state() != QAbstractSocket::ConnectedState &&
                                      m_secure->state() != QAbstractSocket::UnconnectedState
                                : m_tcp && (m_state == State::Connecting || m_state == State::Upgrading);
    if (!opening)
        return;
    logFormatted(LogLevel::Warn, "StreamSocket: {} did not open the stream within {}ms — dropping the attempt",
                 m_url.host().toStdString(), m_openTimeoutMs);
    if (secure)
        m_secure->abort();
    else
        m_tcp->abort();
}

void StreamSocket::onTcpUnconnected() {
    stopOpenTimer();
    if (m_state == State::Unconnected)
        return;
    // The state is settled before the signal, so a slot sees a closed socket and may call open()
    // right there; the check above keeps it to one disconnected() per attempt.
    m_state = State::Unconnected;
    m_inMessage = false;
    m_message.clear();
    emit disconnected();
}

// Once this has run, the socket may already be another one: abort() reports the end at once, and a
// disconnected() slot may open again. Callers therefore return false without touching m_in.
void StreamSocket::fail(quint16 code, const char* why) {
    logFormatted(LogLevel::Warn, "StreamSocket: {} ({}) — closing with {}", why, m_url.host().toStdString(), code);
    if (m_state == State::Open)
        close(code, QString());
    else if (m_tcp)
        m_tcp->abort();
}

void StreamSocket::ignoreBinary(qsizetype bytes) {
    if (std::exchange(m_binarySaid, true))
        return;
    logFormatted(LogLevel::Warn,
                 "StreamSocket: the gateway sent a binary message ({} bytes), which the stream does not speak — "
                 "ignored",
                 bytes);
}

void StreamSocket::onTcpReadable() {
    QTcpSocket* tcp = m_tcp;
    if (!tcp)
        return;
    m_in += tcp->readAll();
    if (m_state == State::Upgrading && !readUpgradeReply())
        return;
    // The messages of one read came together: what their readers queue for another thread is
    // handed on with one wake at the end, not a wake for the first and another for the rest.
    const QuietWake::HeldWakes oneWake;
    if (m_state == State::Open || m_state == State::Closing)
        readFrames();
}

bool StreamSocket::readUpgradeReply() {
    const qsizetype end = m_in.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_in.size() > kMaxUpgradeReplyBytes)
            fail(kCloseProtocolError, "upgrade reply too long");
        return false;
    }
    const QList<QByteArray> lines = m_in.left(end).split('\n');
    // value() gives an empty item where a line is too short, so a malformed reply is refused below
    // like any status other than 101. "HTTP/1.1 101 Switching Protocols" gives "101" at index 1.
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    QByteArray upgrade, connection, accept, extensions;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "upgrade")
            upgrade = value;
        else if (name == "connection")
            connection = value;
        else if (name == "sec-websocket-accept")
            accept = value;
        else if (name == "sec-websocket-extensions")
            extensions = value;
    }
    if (status.value(1) != "101") {
        fail(kCloseProtocolError, "upgrade refused");
        return false;
    }
    // An extension that was not asked for could change the meaning of the frames, so a reply
    // naming one is refused.
    if (upgrade.compare("websocket", Qt::CaseInsensitive) != 0 || !hasToken(connection, "upgrade") ||
        accept != m_acceptKey || !extensions.isEmpty()) {
        fail(kCloseProtocolError, "upgrade reply does not accept this socket");
        return false;
    }
    // Bytes behind the blank line are already frames and stay in m_in. The reply is cut off, the
    // state set and the timer stopped before connected(), since its slot may send at once or open
    // again.
    m_in.remove(0, end + 4);
    m_state = State::Open;
    stopOpenTimer();
    const QPointer<QTcpSocket> tcp = m_tcp;
    emit connected();
    // A slot may have closed or reopened the socket.
    return tcp && tcp == m_tcp && m_state == State::Open;
}

bool StreamSocket::readFrames() {
    const QPointer<QTcpSocket> tcp = m_tcp;
    qsizetype pos = 0;
    bool alive = true;
    while (alive) {
        const qsizetype avail = m_in.size() - pos;
        if (avail < 2)
            break;
        const auto* p = reinterpret_cast<const uchar*>(m_in.constData() + pos);
        const bool fin = p[0] & 0x80;
        const int opcode = p[0] & 0x0F;
        if ((p[0] & 0x70) || (p[1] & 0x80)) {
            // No extension was agreed, and a server never masks.
            fail(kCloseProtocolError, "reserved bits or a masked frame from the server");
            return false;
        }
        quint64 length = p[1] & 0x7F;
        qsizetype header = 2;
        if (length == 126) {
            // Leaving the loop here keeps pos at the frame's start, so the header is read again in
            // full when more bytes have come.
            if (avail < 4)
                break;
            length = (quint64(p[2]) << 8) | p[3];
            header = 4;
        } else if (length == 127) {
            if (avail < 10)
                break;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | p[2 + i];
            header = 10;
        }
        if (opcode >= kOpClose && (!fin || length > 125)) {
            fail(kCloseProtocolError, "a fragmented or long control frame");
            return false;
        }
        // Checked from the header, before the payload is waited for, so m_in does not grow toward
        // an oversized frame. The length alone is tested first: with 10 bytes held, a length of
        // 2^64 - 5 would wrap the sum to 5 and pass.
        if (length > quint64(kMaxMessageBytes) || quint64(m_message.size()) + length > quint64(kMaxMessageBytes)) {
            fail(kCloseTooBig, "a message over the stream's cap");
            return false;
        }
        if (quint64(avail - header) < length)
            break;
        QByteArray payload = m_in.mid(pos + header, qsizetype(length));
        pos += header + qsizetype(length);
        // A slot run by onFrame may have opened another connection; m_in then belongs to that one
        // and pos means nothing there, so the loop ends and nothing is removed.
        alive = onFrame(opcode, fin, std::move(payload)) && tcp && tcp == m_tcp;
    }
    if (alive)
        m_in.remove(0, pos);
    return alive;
}

// Returns whether readFrames may go on. Control frames may arrive between the fragments of a
// message, so their cases return early and leave m_message and m_inMessage alone.
bool StreamSocket::onFrame(int opcode, bool fin, QByteArray payload) {
    switch (opcode) {
    case kOpPing:
        // A gateway that pings faster than it reads the pongs would have them pile up here
        // without end. While older bytes wait unsent a ping goes unanswered: the protocol lets
        // an endpoint answer only the latest of the pings it got meanwhile.
        if (m_state == State::Open && m_tcp->bytesToWrite() <= kMaxUnsentPongBytes)
            sendFrame(kOpPong, payload);
        return true;
    case kOpPong:
        emit pong(quint64(m_pingClock.isValid() ? m_pingClock.elapsed() : 0), payload);
        return m_state == State::Open || m_state == State::Closing;
    case kOpClose: {
        // The uchar casts keep high bytes from being sign-extended: 0x03 0xE9 gives 1001. A close
        // without a code counts as 1000.
        const quint16 code = payload.size() >= 2 ? quint16((uchar(payload[0]) << 8) | uchar(payload[1])) : 1000;
        if (m_state == State::Open && payload.size() >= 2) {
            // The far end's own words on why it ended the stream (its close answering ours says nothing new).
            m_peerCloseCode = code;
            m_peerCloseReason = QString::fromUtf8(payload.mid(2));
        }
        // These three codes are reserved for local use and may not be sent in a frame, so they are
        // answered with 1000; any other code is echoed.
        if (m_state == State::Open)
            close(code == 1005 || code == 1006 || code == 1015 ? quint16(1000) : code, QString());
        else if (m_tcp)
            m_tcp->disconnectFromHost();
        return false;
    }
    case kOpText:
    case kOpBinary:
        if (m_inMessage) {
            fail(kCloseProtocolError, "a new message inside a fragmented one");
            return false;
        }
        m_inMessage = true;
        // Kept from the first frame, since continuations carry opcode 0 and do not say the type.
        m_textMessage = opcode == kOpText;
        m_message = std::move(payload);
        break;
    case kOpContinuation:
        if (!m_inMessage) {
            fail(kCloseProtocolError, "a continuation without a message");
            return false;
        }
        m_message += payload;
        break;
    default:
        fail(kCloseProtocolError, "an unknown opcode");
        return false;
    }
    if (!fin)
        return true;
    m_inMessage = false;
    // The held bytes are taken out, so the next message starts from zero against the size cap.
    const QByteArray bytes = std::exchange(m_message, QByteArray());
    // After this side's close, messages are still read through to reach the far end's close, but
    // no longer handed out.
    if (m_state != State::Open)
        return true;
    if (!m_textMessage) {
        ignoreBinary(bytes.size());
        return true;
    }
    // Checked on the whole message, as a character may be split between two fragments.
    if (!QByteArrayView(bytes).isValidUtf8()) {
        fail(kCloseBadData, "a text message that is not UTF-8");
        return false;
    }
    emit textMessageReceived(bytes);
    return m_state == State::Open;
}

} // namespace quorvane
