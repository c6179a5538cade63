// A raw loopback client for the feed server's tests: it writes bytes as a program would and
// collects everything until the server closes, while the server runs on the same event loop.
#pragma once

#include "LoopbackPorts.h"
#include "WsGateway.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace quorvane::feedtest {

struct Answer {
    bool answered = false; // the server wrote anything at all
    bool closed = false;   // the server closed the connection
    int status = 0;
    QByteArray head;
    QByteArray body;
    QByteArray raw;

    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

inline Answer readAnswer(const QByteArray& raw, bool closed) {
    Answer a;
    a.raw = raw;
    a.closed = closed;
    a.answered = !raw.isEmpty();
    const qsizetype end = raw.indexOf("\r\n\r\n");
    a.head = end < 0 ? raw : raw.left(end);
    a.body = end < 0 ? QByteArray() : raw.mid(end + 4);
    const QList<QByteArray> first = a.head.left(a.head.indexOf('\r')).split(' ');
    if (first.size() >= 2)
        a.status = first[1].toInt();
    return a;
}

// An open connection that the test writes to at its own pace.
class RawClient {
public:
    // Starts connecting without waiting for it.
    void start(quint16 port) {
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    }
    bool connectTo(quint16 port) {
        start(port);
        return testkit::WsGateway::waitFor([this] { return socket->state() == QAbstractSocket::ConnectedState; },
                                           5000);
    }
    void send(const QByteArray& bytes) {
        socket->write(bytes);
        socket->flush();
    }
    bool closed() const { return socket->state() == QAbstractSocket::UnconnectedState; }
    bool waitClosed(int timeoutMs = 60000) {
        return testkit::WsGateway::waitFor([this] { return closed(); }, timeoutMs);
    }
    Answer answer() {
        received += socket->readAll();
        return readAnswer(received, closed());
    }
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
};

// One whole exchange: connect, send, read until the server closes.
inline Answer exchange(quint16 port, const QByteArray& bytes) {
    RawClient c;
    if (!c.connectTo(port))
        return {};
    c.send(bytes);
    c.waitClosed(8000);
    return c.answer();
}

inline QByteArray get(const QByteArray& target, quint16 port, const QByteArray& method = "GET") {
    return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
}

// A port that was free a moment ago, for the server under test to bind.
inline quint16 freePort() { return testkit::portToListenOn(); }

} // namespace quorvane::feedtest
