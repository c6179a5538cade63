// A receiver on loopback that answers 200 to a request and then sends a body that never ends, as
// fast as the peer takes it (up to 4 GB, so a test itself stays bounded): what a client must cut
// off rather than read.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariant>

namespace quorvane::testkit {

struct EndlessHttpReceiver {
    QTcpServer server;
    qint64 sent = 0;
    bool closedByPeer = false;

    EndlessHttpReceiver() {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            const QByteArray chunk(64 * 1024, 'x');
            const auto more = [this, socket, chunk] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024 &&
                       sent < (qint64(4) << 30)) {
                    socket->write(chunk);
                    sent += chunk.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, more] {
                if (socket->property("answered").toBool() || !socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->setProperty("answered", true);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 99999999999\r\n\r\n");
                more();
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                closedByPeer = true;
                socket->deleteLater();
            });
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }
};

} // namespace quorvane::testkit
