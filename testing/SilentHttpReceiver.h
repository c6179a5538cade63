// A receiver on loopback that reads each whole request (its head and the body its Content-Length
// names), counts it and hangs up without a word, as a script that acts on what it was sent and
// forgets to answer does: what a client must not send again.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QList>
#include <QString>
#include <QVariant>

namespace quorvane::testkit {

struct SilentHttpReceiver {
    QTcpServer server;
    int requests = 0;
    // Each request's body, in the order they came.
    QList<QByteArray> bodies;

    SilentHttpReceiver() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray got = socket->property("got").toByteArray() + socket->readAll();
                socket->setProperty("got", got);
                const qsizetype end = got.indexOf("\r\n\r\n");
                if (end < 0 || socket->property("counted").toBool())
                    return;
                const QByteArray head = got.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qint64 length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                if (got.size() < end + 4 + length)
                    return;
                socket->setProperty("counted", true);
                ++requests;
                bodies.append(got.mid(end + 4, length));
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
};

} // namespace quorvane::testkit
