#pragma once

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

namespace quorvane::testkit {

// A loopback port nothing holds at this moment, for code under test that binds a port it is
// given. It is picked below the range the system hands out to sockets that connect or bind to
// port 0: the tests running beside this one open many of those, and one of them could take a
// port picked from that range before the code under test binds it. The pick is random so two
// tests asking at once rarely meet on one port.
inline quint16 portToListenOn() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A loopback port nothing listens on, for a case that must meet a refused connection. It is
// picked the same way, so a server another test opens on port 0 does not land on it.
inline quint16 portNothingListensOn() { return portToListenOn(); }

} // namespace quorvane::testkit
