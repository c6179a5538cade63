// The real terminal executable as a child of a test whose own stand-in answers it: the
// environment that points it at that stand-in, and a guard that ends it should the test stop
// before the terminal has.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "StandinServer.h"

namespace quorvane::standin {

inline QProcessEnvironment standinTerminalEnvironment(const StandinServer& server, const QString& platform,
                                                      const QString& symbol) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QUORVANE_WS_URL"), server.gatewayUrl());
    env.insert(QStringLiteral("QUORVANE_WS_TOKEN"), QString());
    env.insert(QStringLiteral("QUORVANE_BACKEND_URL"), server.backendUrl());
    env.insert(QStringLiteral("QUORVANE_RAVOZIV_SYMBOL"), symbol);
    return env;
}

struct EndTerminal {
    QProcess& p;
    ~EndTerminal() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
};

} // namespace quorvane::standin
