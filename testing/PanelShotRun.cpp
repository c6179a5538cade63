#include "PanelShotRun.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "Sandbox.h"

namespace quorvane::testkit {

PanelShotOutcome runPanelShot(const PanelShotRequest& request, int waitMs) {
    Sandbox sandbox;
    const QString picture = sandbox.path(QStringLiteral("shot.png"));
    QDir().mkpath(sandbox.path(QStringLiteral("tmp")));
    if (request.prepareHome)
        request.prepareHome(sandbox.root());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QPair<QString, QString> vars[] = {
        {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
        {QStringLiteral("QUORVANE_PANELSHOT"), picture},
        {QStringLiteral("QUORVANE_PANELSHOT_PANEL"), request.panelKey},
        {QStringLiteral("QUORVANE_PANELSHOT_SETTLE_MS"), request.settleMs},
        {QStringLiteral("QUORVANE_PANELSHOT_FETCH_WAIT_MS"), request.fetchWaitMs},
        {QStringLiteral("QUORVANE_BACKEND_URL"), request.backendUrl},
        {QStringLiteral("QUORVANE_WS_URL"), request.gatewayUrl},
        {QStringLiteral("HOME"), sandbox.root()},
        {QStringLiteral("TMPDIR"), sandbox.path(QStringLiteral("tmp"))},
        {QStringLiteral("XDG_CONFIG_HOME"), sandbox.path(QStringLiteral("config"))},
        {QStringLiteral("XDG_DATA_HOME"), sandbox.path(QStringLiteral("data"))},
        {QStringLiteral("XDG_CACHE_HOME"), sandbox.path(QStringLiteral("cache"))},
        {QStringLiteral("XDG_RUNTIME_DIR"), sandbox.path(QStringLiteral("tmp"))},
    };
    for (const auto& [name, value] : vars)
        env.insert(name, value);
    for (const auto& [name, value] : request.extra) {
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.start(request.executable, {});
    PanelShotOutcome outcome;
    if (!proc.waitForStarted(10000))
        return outcome;
    if (!QTest::qWaitFor([&] { return proc.state() == QProcess::NotRunning; }, waitMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        return outcome;
    }
    outcome.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    outcome.standardError = QString::fromUtf8(proc.readAllStandardError());
    outcome.picture = QImage(picture);
    return outcome;
}

} // namespace quorvane::testkit
