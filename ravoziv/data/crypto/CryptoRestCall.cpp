// One-shot HTTP/1.1 request; see CryptoRestCall.h.
#include "data/crypto/CryptoRestCall.h"

#include <QSslSocket>
#include <QTimer>

#include "core/Logging.h"
#include "data/HttpRequestLine.h"
#include "services/ReplyKind.h"

namespace quorvane {
namespace {

// Writes one request on a fresh socket and gathers the answer in m_buffer until parse can tell
// that it is whole. Signals and a timer drive it: incoming data and closing go through take, which
// appends and checks the size, then parse, which builds the Result; a timeout or socket error
// skips both. Every ending meets in finish, where m_finished lets the first one through and drops
// the rest. The handlers run from the event loop of the call's thread, so that loop must be
// running.
constexpr qsizetype kHeadAllowanceBytes = 64 * 1024;

// Body of a chunked message; false while incomplete.
bool crcDechunk(const QByteArray& in, QByteArray& out) {
    out.clear();
    qsizetype at = 0;
    for (;;) {
        const qsizetype eol = in.indexOf("\r\n", at);
        if (eol < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and may carry an extension after a semicolon. In
        // "4\r\nabcd\r\n0\r\n\r\n" the first line gives 4, the data starts at offset 3, the next
        // size line at 9, and its 0 ends the body; trailers after it are not read.
        const qsizetype len = in.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || len < 0)
            return false;
        at = eol + 2;
        if (len == 0)
            return true;
        if (in.size() < at + len + 2)
            return false;
        out += in.mid(at, len);
        at += len + 2;
    }
}

} // namespace

CryptoRestCall::CryptoRestCall(QObject* parent, Done done) : QObject(parent), m_done(std::move(done)) {}

// A parent destroyed before the answer takes the call with it, and `done` then never runs.
CryptoRestCall* CryptoRestCall::send(QObject* parent, const QByteArray& method, const QUrl& url,
                                     const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body,
                                     int timeoutMs, Done done) {
    auto* call = new CryptoRestCall(parent, std::move(done));
    call->m_host = url.host();
    const bool tls = url.scheme() == QLatin1String("https");
    const int port = url.port(tls ? 443 : 80);
    QByteArray& req = call->m_request;
    req = method + ' ' + http::requestTarget(url) + " HTTP/1.1\r\nHost: " + http::hostHeader(url) + "\r\nConnection: close\r\nAccept: */*\r\n";
    for (const auto& h : headers)
        req += h.first + ": " + h.second + "\r\n";
    // A POST without a body still states a length of 0; a GET or DELETE without one sends no
    // length.
    if (!body.isEmpty() || (method != "GET" && method != "DELETE"))
        req += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    req += "\r\n" + body;

    call->m_socket = new QSslSocket(call);
    call->m_timer = new QTimer(call);
    call->m_timer->setSingleShot(true);
    connect(call->m_timer, &QTimer::timeout, call, [call, timeoutMs] {
        Result r;
        r.timedOut = true;
        r.error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
        call->finish(r);
    });
    // Started before connecting, so the limit covers name lookup, handshake, sending and the whole
    // answer.
    call->m_timer->start(timeoutMs);
    auto write = [call] { call->m_socket->write(call->m_request); };
    // Over TLS the request waits for the handshake; a plain connection never emits encrypted, so
    // it starts from connected.
    if (tls)
        connect(call->m_socket, &QSslSocket::encrypted, call, write);
    else
        connect(call->m_socket, &QAbstractSocket::connected, call, write);
    connect(call->m_socket, &QSslSocket::readyRead, call, &CryptoRestCall::onReadable);
    // The last bytes may still sit in the socket when it closes, so they are taken before parse
    // gets its final try. With `closed` set, a body that declared no length counts as complete.
    connect(call->m_socket, &QSslSocket::disconnected, call, [call] {
        if (!call->take())
            return;
        if (!call->parse(true)) {
            Result r;
            r.error = QStringLiteral("connection closed before the answer");
            call->finish(r);
        }
    });
    connect(call->m_socket, &QAbstractSocket::errorOccurred, call, [call](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError)
            return; // the disconnected signal decides
        Result r;
        r.error = call->m_socket->errorString();
        call->finish(r);
    });
    if (tls)
        call->m_socket->connectToHostEncrypted(url.host(), quint16(port));
    else
        call->m_socket->connectToHost(url.host(), quint16(port));
    return call;
}

bool CryptoRestCall::take() {
    if (m_finished)
        return false;
    m_buffer += m_socket->readAll();
    // The venue's answer is held to the broker REST cap of the reply reader's table, its head
    // allowed on top: an endless or hostile body ends the call, not the terminal's memory.
    const qint64 cap = replyLimits(ReplyKind::BrokerRest).maxBytes;
    // The limit is on raw bytes, so chunk framing counts too.
    if (m_buffer.size() <= cap + kHeadAllowanceBytes)
        return true;
    logFormatted(LogLevel::Warn, "CryptoRestCall: answer from {} refused: {}", m_host.toStdString(),
                 replyTooLargeText(cap).toStdString());
    Result r;
    r.error = replyTooLargeText(cap);
    finish(r);
    return false;
}

void CryptoRestCall::onReadable() {
    if (take())
        parse(false);
}

bool CryptoRestCall::parse(bool closed) {
    if (m_finished)
        return true;
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/") || !ok)
        return false;
    qsizetype length = -1;
    bool chunked = false;
    QByteArray retryAfter;
    const qsizetype bodyBytes = m_buffer.size() - headEnd - 4;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        // Names are lowered above, so any spelling matches; a repeated header leaves its last
        // value.
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
        else if (name == "retry-after")
            retryAfter = value;
    }
    // Nothing is copied or read before the whole body can be there: a large answer arrives in
    // many pieces, and each piece would otherwise copy all before it again.
    if (length >= 0 && !chunked && bodyBytes < length)
        return false;
    // A cheap look at the tail. The same bytes can occur inside the data, so crcDechunk still
    // decides; an answer with trailers fails this test and waits for the close.
    if (chunked && !closed && !m_buffer.endsWith("0\r\n\r\n"))
        return false;
    const QByteArray rest = m_buffer.mid(headEnd + 4);
    Result r;
    r.status = status;
    r.retryAfter = retryAfter;
    if (chunked) {
        if (!crcDechunk(rest, r.body))
            return false;
    } else if (length >= 0) {
        if (rest.size() < length)
            return false;
        r.body = rest.left(length);
    } else if (!closed) {
        return false; // the body runs until the connection closes
    } else {
        r.body = rest;
    }
    finish(r);
    return true;
}

void CryptoRestCall::finish(Result r) {
    if (m_finished)
        return;
    m_finished = true;
    m_timer->stop();
    // abort can emit disconnected at once, and cutting the connections first keeps that from
    // re-entering this object. `done` is moved out and called last, when the call is already
    // stopped and queued for deletion.
    m_socket->disconnect(this);
    m_socket->abort();
    Done done = std::move(m_done);
    deleteLater();
    if (done)
        done(r);
}

} // namespace quorvane
