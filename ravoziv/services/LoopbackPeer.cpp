// Linux lists every TCP socket of the network with the account that owns it; the connecting
// end of an accepted connection is the row whose local address is the accepted socket's peer
// and whose remote address is the accepted socket's own.
#include "services/LoopbackPeer.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quorvane {

namespace {

// "0100007F:1F90": the address as the kernel prints its network-order word, then the port.
QByteArray lpEndpoint(const QHostAddress& address, quint16 port) {
    const quint32 word = qToBigEndian(address.toIPv4Address());
    return QByteArray::number(word, 16).toUpper().rightJustified(8, '0') + ':' +
           QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

} // namespace

LoopbackPeerOwner loopbackPeerOwner(const QTcpSocket& accepted) {
#ifdef Q_OS_LINUX
    bool ipv4 = false;
    accepted.peerAddress().toIPv4Address(&ipv4);
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!ipv4 || !table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray peerEnd = lpEndpoint(accepted.peerAddress(), accepted.peerPort());
    const QByteArray ownEnd = lpEndpoint(accepted.localAddress(), accepted.localPort());
    table.readLine(); // the column names
    while (!table.atEnd()) {
        // sl local remote st tx:rx tr:when retrnsmt uid ...
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 8 || fields.at(1) != peerEnd || fields.at(2) != ownEnd)
            continue;
        bool ok = false;
        const uint uid = fields.at(7).toUInt(&ok);
        if (!ok)
            return {};
        return {uid == ::getuid() ? LoopbackPeer::ThisUser : LoopbackPeer::OtherUser, uid};
    }
    return {LoopbackPeer::NotListed, 0};
#else
    Q_UNUSED(accepted);
    return {};
#endif
}

} // namespace quorvane
