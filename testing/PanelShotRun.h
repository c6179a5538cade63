// One QUORVANE_PANELSHOT run of the real terminal, headless, in a throw-away home: the panel key,
// the service and gateway it talks to, and any further variables. The event loop keeps turning
// while the terminal runs, so a stand-in living in the test's own process answers it.
#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace quorvane::testkit {

struct PanelShotOutcome {
    int exitCode = -1; // -1 not started or not ended in time, -2 crashed
    QString standardError;
    QImage picture; // what the run saved, null when nothing was
};

struct PanelShotRequest {
    QString executable;
    QString panelKey;
    QString backendUrl = QStringLiteral("http://127.0.0.1:9");
    QString gatewayUrl = QStringLiteral("ws://127.0.0.1:9");
    QString settleMs = QStringLiteral("800");
    QString fetchWaitMs = QStringLiteral("2000");
    QList<QPair<QString, QString>> extra; // set after the others; an empty value removes the variable
    // Called with the run's home folder before the terminal starts: what a trader's earlier
    // sessions would have left there (a paper book, a journal).
    std::function<void(const QString& home)> prepareHome;
};

PanelShotOutcome runPanelShot(const PanelShotRequest& request, int waitMs = 180000);

} // namespace quorvane::testkit
