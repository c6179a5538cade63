/*
 * Accepts connections on the loopback address, parses requests out of a buffer per connection and
 * answers them from scripts. Data goes from onReadyRead to takeNext, which cuts out one whole
 * request, then through answer and send. A plain reply ends in answered, which closes the
 * connection or takes the next buffered request; generated and file bodies close the connection
 * themselves when they end. Delayed and computed replies come back later through the event loop,
 * so they hold guarded socket pointers and look the connection up again.
 */
#include "HttpService.h"

#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace quorvane::testkit {
namespace {

// A status without a case still gets a reason word, so the status line keeps its three parts.
QByteArray reasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// The first item of that name is returned with its percent codes decoded: "/bars?s=a%20b" gives "a
// b" for "s". A target without a query gives an empty string.
QString HttpRequestRecord::queryItem(const QString& name) const {
    const qsizetype q = target.indexOf(u'?');
    if (q < 0)
        return {};
    return QUrlQuery(target.mid(q + 1)).queryItemValue(name, QUrl::FullyDecoded);
}

// The clock runs from construction, so request times count from here and not from start().
HttpService::HttpService(QObject* parent) : QObject(parent) { m_clock.start(); }

HttpService::~HttpService() {
    // Sockets are closed first; then the wait keeps this object alive until the workers, which
    // hold a plain pointer to it, have finished.
    stop();
    // A computed answer still being made goes with the service; its posted result is dropped.
    if (m_workers)
        m_workers->waitForDone();
}

void HttpService::setTls(const QByteArray& certPem, const QByteArray& keyPem) {
    m_tlsCert = certPem;
    m_tlsKey = keyPem;
}

bool HttpService::start(quint16 port) {
    // The server is made once and kept across stop() and start(), so whether it speaks TLS is
    // settled by the first start.
    if (!m_server && isTls()) {
        auto* tls = new QSslServer(this);
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(m_tlsCert, QSsl::Pem));
        // The key is read as an elliptic curve key; a key of another kind does not load.
        conf.setPrivateKey(QSslKey(m_tlsKey, QSsl::Ec, QSsl::Pem));
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(conf);
        // A TLS connection is handed out only once its handshake is done.
        connect(tls, &QTcpServer::pendingConnectionAvailable, this, &HttpService::onNewConnection);
        m_server = tls;
    }
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &HttpService::onNewConnection);
    }
    // Starting a listening service succeeds and leaves its port as it is, whatever port was asked
    // for.
    if (m_server->isListening())
        return true;
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // Read back from the server, because a request for port 0 leaves the choice to the system.
    m_port = m_server->serverPort();
    return true;
}

void HttpService::stop() {
    if (m_server)
        m_server->close();
    // The sockets are copied out and the map emptied before any abort, and each socket is
    // disconnected from this object first. Otherwise abort would emit disconnected and run the
    // handler that changes the map. Deletion is deferred, since stop() may be called from within a
    // socket's own signal.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket* s : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

bool HttpService::isListening() const { return m_server && m_server->isListening(); }

QString HttpService::baseUrl() const {
    return (isTls() ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(m_port);
}

// Replaces the whole script of the key, so an earlier queue or handler for it is gone.
void HttpService::setReply(const QString& key, const HttpReply& reply) { m_scripts[key] = Script{{reply}, {}}; }

void HttpService::queueReplies(const QString& key, const QList<HttpReply>& replies) {
    m_scripts[key] = Script{replies, {}};
}

void HttpService::setHandler(const QString& key, Handler handler) { m_scripts[key] = Script{{}, std::move(handler)}; }

QList<HttpRequestRecord> HttpService::requestsFor(const QString& path) const {
    QList<HttpRequestRecord> out;
    for (const auto& r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

// The service may share the caller's thread, so the wait runs an event loop in turns of about 10
// ms instead of blocking. It counts recorded requests: with recording off the count does not grow
// and the wait runs to its limit.
bool HttpService::waitForRequests(int n, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (requestCount() < n && t.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return requestCount() >= n;
}

void HttpService::onNewConnection() {
    // One signal may stand for several waiting connections, so all of them are drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connectionsAccepted;
        m_connections.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpService::onReadyRead(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer += socket->readAll();
    takeNext(socket);
}

void HttpService::takeNext(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    // While a request is being answered, later ones only gather in the buffer; this keeps the
    // answers of a connection in order.
    if (it == m_connections.end() || it->answering)
        return;
    QByteArray& buf = it->buffer;
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    // The head is not complete yet; the bytes stay buffered and the next readyRead tries again.
    if (headEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return at each line's end, which the trimming
    // below takes off.
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    HttpRequestRecord req;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = QString::fromUtf8(first.value(1));
    const qsizetype q = req.target.indexOf(u'?');
    req.path = q < 0 ? req.target : req.target.left(q);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped, and a repeated header keeps its last
        // value.
        if (colon > 0)
            req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing length reads as 0, so such a request has no body.
    const qsizetype length = req.headers.value("content-length").toLongLong();
    // With the head ending at 40 and a length of 10, 54 bytes must be there. Until then nothing is
    // consumed, and the head is parsed anew when more arrives.
    if (buf.size() < headEnd + 4 + length)
        return;
    req.body = buf.mid(headEnd + 4, length);
    // Removed before answering, so the buffer starts at the next request when answered() calls
    // back into takeNext, which can happen inside answer().
    buf.remove(0, headEnd + 4 + length);
    req.atMs = m_clock.elapsed();
    // HTTP/1.1 keeps a connection unless it is asked to close; HTTP/1.0 closes unless asked to keep.
    const QByteArray connection = req.header("connection").toLower();
    it->closeAfter = first.value(2).trimmed() == "HTTP/1.0" ? !connection.contains("keep-alive")
                                                             : connection.contains("close");
    it->answering = true;
    if (m_recording)
        m_requests.append(req);
    // From here on only the local request is used, not the iterator: a connected slot or the
    // answer may change the map.
    emit requestReceived(req);
    answer(socket, req);
}

void HttpService::answered(QTcpSocket* socket, bool close) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (close || it->closeAfter) {
        // What else it sent goes unanswered: the client asks again on a new connection.
        m_connections.remove(socket);
        // Bytes still waiting are sent before the socket closes, unlike with abort.
        socket->disconnectFromHost();
        return;
    }
    it->answering = false;
    // Requests that came while this one was answered are in the buffer already.
    takeNext(socket);
}

// The pattern must not be empty, since its size is a divisor below; send() comes here only when it
// has one. The connection is never handed to answered(), so it takes no further request.
void HttpService::sendGenerated(QTcpSocket* socket, const HttpReply& reply, QByteArray head) {
    QPointer<QTcpSocket> guard(socket);
    const bool endless = reply.generatedBytes < 0;
    if (reply.announceLength && !endless)
        head +=
            "Content-Length: " + QByteArray::number(reply.body.size() + reply.generatedBytes + reply.suffix.size()) +
            "\r\n";
    head += "Connection: close\r\n\r\n";
    guard->write(head + reply.body);
    // A slice is whole patterns, so the body stays well formed wherever it stops.
    const qint64 perSlice = std::max<qint64>(1, reply.sliceBytes / reply.pattern.size());
    const QByteArray slice = reply.pattern.repeated(perSlice);
    // Shared, because the lambda is copied into the signal connection and both copies must count
    // down the same number.
    auto left = std::make_shared<qint64>(reply.generatedBytes);
    auto more = [this, guard, slice, left, endless, suffix = reply.suffix, trickle = reply.trickleMs > 0] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        // A few slices in flight at a time, or one per tick while trickling.
        do {
            if (!endless && *left <= 0)
                break;
            // The last piece is cut to the bytes left, so exactly generatedBytes are sent even
            // when that is no multiple of the pattern.
            const QByteArray piece = endless || *left >= slice.size() ? slice : slice.left(*left);
            guard->write(piece);
            m_generatedSent += piece.size();
            if (!endless)
                *left -= piece.size();
        } while (!trickle && guard->bytesToWrite() < 1024 * 1024);
        // Writing the suffix causes another bytesWritten, which runs this again; the property on
        // the socket makes sure the suffix goes out once.
        if (!endless && *left <= 0 && !guard->property("httpServiceEnded").toBool()) {
            guard->setProperty("httpServiceEnded", true);
            guard->write(suffix);
            guard->disconnectFromHost();
        }
    };
    if (reply.trickleMs > 0) {
        // The socket owns the timer, so the ticking ends with the connection.
        auto* tick = new QTimer(guard);
        QObject::connect(tick, &QTimer::timeout, guard, more);
        tick->start(reply.trickleMs);
    } else {
        // Each time the socket has passed bytes on, the lambda tops it up to about 1 MiB, so
        // memory stays bounded while the client reads slowly.
        QObject::connect(guard, &QTcpSocket::bytesWritten, guard, more);
    }
    more();
}

HttpReply HttpService::replyFor(const HttpRequestRecord& request) {
    // The full target is tried before the path, so a script for "/bars?day=1" wins over one for
    // "/bars".
    auto it = m_scripts.find(request.target);
    if (it == m_scripts.end())
        it = m_scripts.find(request.path);
    if (it == m_scripts.end())
        return m_defaultHandler ? m_defaultHandler(request) : m_default;
    if (it->handler)
        return it->handler(request);
    if (it->queue.isEmpty())
        return m_default;
    // The last reply is never taken out: a queue of A and B answers A, B, B and so on.
    return it->queue.size() > 1 ? it->queue.takeFirst() : it->queue.first();
}

void HttpService::answer(QTcpSocket* socket, const HttpRequestRecord& request) {
    HttpReply reply = replyFor(request);
    if (!reply.computed) {
        send(socket, reply);
        return;
    }
    if (!m_workers) {
        m_workers = new QThreadPool(this);
        m_workers->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
    }
    QPointer<QTcpSocket> guard(socket);
    const int delayMs = reply.delayMs;
    // The connection stays marked as answering while the worker runs, so its next request waits.
    // The socket pointer is only tested back on the service's thread, where sockets are deleted.
    m_workers->start([this, guard, delayMs, make = std::move(reply.computed)] {
        HttpReply made = make();
        // A delay set by the computed reply wins; otherwise that of the outer reply applies.
        if (made.delayMs <= 0)
            made.delayMs = delayMs;
        // Sent from the service's own thread; dropped if the service went meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, guard, made] {
                if (guard)
                    send(guard, made);
            },
            Qt::QueuedConnection);
    });
}

void HttpService::send(QTcpSocket* socket, const HttpReply& reply) {
    QPointer<QTcpSocket> guard(socket);
    // Holds its own copy of the reply, since it may run after a delay, when the caller's is gone.
    auto write = [this, guard, reply] {
        if (!guard)
            return;
        if (reply.dropConnection) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
        bool hasType = false;
        // A script may say itself whether the connection stays.
        bool hasConnection = false;
        bool scriptCloses = false;
        for (const auto& [name, value] : reply.headers) {
            hasType = hasType || name.toLower() == "content-type";
            if (name.toLower() == "connection") {
                hasConnection = true;
                scriptCloses = value.toLower().contains("close");
            }
            out += name + ": " + value + "\r\n";
        }
        if (!hasType)
            out += "Content-Type: application/json\r\n";
        // A pattern takes precedence over a body file, and both over a plain body.
        if (!reply.pattern.isEmpty()) {
            sendGenerated(guard, reply, out);
            return;
        }
        if (!reply.bodyFile.isEmpty()) {
            // Owned by the socket, so the file stays open while slices are read and is closed with
            // the connection.
            auto* file = new QFile(reply.bodyFile, guard);
            if (!file->open(QIODevice::ReadOnly)) {
                guard->abort();
                return;
            }
            // The full size is announced even when sending stops early, so the client knows that
            // bytes are still due.
            out += "Content-Length: " + QByteArray::number(file->size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            guard->write(out);
            const qint64 stopAt = reply.stallAfterBytes >= 0 ? reply.stallAfterBytes : file->size();
            auto sent = std::make_shared<qint64>(0);
            auto more = [guard, file, stopAt, sent] {
                if (!guard)
                    return;
                // A few slices in flight at a time: the file is never read whole.
                while (guard->bytesToWrite() < 16 * 1048576 && *sent < stopAt) {
                    const QByteArray slice = file->read(std::min<qint64>(4 * 1048576, stopAt - *sent));
                    if (slice.isEmpty())
                        break;
                    *sent += slice.size();
                    guard->write(slice);
                }
                // Compared with the file's size, not stopAt: with 100 bytes and a stall after 40,
                // sent stays at 40 and the connection stays open. An empty file closes at once.
                if (*sent >= file->size())
                    guard->disconnectFromHost();
            };
            QObject::connect(guard, &QTcpSocket::bytesWritten, guard, more);
            more();
            return;
        }
        const auto connection = m_connections.constFind(guard);
        // A connection no longer in the map, as after stop(), counts as closing.
        const bool close = scriptCloses || connection == m_connections.constEnd() || connection->closeAfter;
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!hasConnection)
            out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        out += "\r\n";
        out += reply.body;
        guard->write(out);
        answered(guard, close);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, write);
    else
        write();
}

} // namespace quorvane::testkit
