// The settings path is set explicitly as well: QSettings keeps its own idea of the user
// folder, and a run must not depend on when that was first looked up.
#include "selftest/HarnessSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

#include "core/LiveSettings.h"
#include "selftest/HarnessExit.h"
#include "selftest/ShotExit.h"
#include "selftest/TemporarySettingsStore.h"

namespace quorvane {

// Moves a self-test run away from the user's settings and data, and ends the process when that
// fails. enterHarnessRun() calls useHarnessSandbox() for the test paths and then, when asked,
// makes a TemporarySettingsStore, which finds its folder through usableTemporaryPath(). That order
// matters when both are wanted: each redirects the default settings, and the later one, the
// temporary folder, has to win.
QString usableTemporaryPath() {
    const QString base = QDir::tempPath();
    return !base.isEmpty() && QFileInfo(base).isDir() ? base : QString();
}

bool isInsideHarnessTree(const QString& path) {
    if (path.isEmpty() || !QStandardPaths::isTestModeEnabled())
        return false;
    // Test mode puts every location below a ".qttest" folder of the home directory.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // The slashes make this match a whole folder name: "/home/u/.qttest/share" passes,
    // "/home/u/.qttest-old/x" does not.
    return clean.contains(QLatin1String("/.qttest/")) || clean.endsWith(QLatin1String("/.qttest"));
}

bool useHarnessSandbox(QCoreApplication* app, const QString& runName) {
    Q_UNUSED(app);
    // The data location contains the application name, so the name must be set before the paths
    // are asked for.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane Ravoziv/harness/%1").arg(runName));
    QStandardPaths::setTestModeEnabled(true);

    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Both paths are checked before either folder is created, so nothing is made outside the test
    // tree.
    const bool isolated =
        isInsideHarnessTree(data) && isInsideHarnessTree(config) && QDir().mkpath(data) && QDir().mkpath(config);
    if (!isolated) {
        std::fprintf(stderr,
                     "harness: sandbox for run \"%s\" could not be made (data=%s); refusing to run "
                     "against real user data\n",
                     runName.toUtf8().constData(), QDir::toNativeSeparators(data).toUtf8().constData());
        std::fflush(stderr);
        return false;
    }
    livesettings::pointUserStoreAt(config);
    return true;
}

namespace {
bool g_inHarnessRun = false;
}

bool inHarnessRun() { return g_inHarnessRun; }

std::unique_ptr<TemporarySettingsStore> enterHarnessRun(QCoreApplication* app, const QString& runName,
                                                        HarnessIsolation isolation) {
    // Set before any isolation is tried, and for each kind of it.
    g_inHarnessRun = true;
    if (isolation != HarnessIsolation::TemporarySettings && !useHarnessSandbox(app, runName))
        shotExit(harness::kExitSandboxUnavailable);
    if (isolation == HarnessIsolation::Sandbox)
        return nullptr;
    auto store = std::make_unique<TemporarySettingsStore>();
    // shotExit() runs no destructors, so the store never puts the real settings folders back on
    // this way out.
    if (!store->isValid()) {
        std::fprintf(stderr,
                     "harness: temporary settings store for run \"%s\" could not be made (TMPDIR=%s); refusing to "
                     "run against the real settings\n",
                     runName.toUtf8().constData(), qgetenv("TMPDIR").constData());
        shotExit(harness::kExitSandboxUnavailable);
    }
    return store;
}

} // namespace quorvane
