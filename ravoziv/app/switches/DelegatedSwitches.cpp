// These rows run before logging and the crash logger exist; everything they say goes to the
// standard streams.
#include "app/switches/DelegatedSwitches.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

#include "app/switches/SelfTestSwitch.h"
#include "core/CrashReportImport.h"
#include "services/keychain.h"
#include "selftest/HarnessCheckPrinter.h"
#include "trading/fix/FixSession.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

namespace quorvane::switches {

int runReportAndVerdict(const std::function<bool(QString& report)>& operation, const SelfTestRun& run,
                        bool alsoToFile) {
    QString report;
    const bool passed = operation(report);
    const QByteArray bytes = report.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    if (alsoToFile)
        HarnessCheckPrinter::replaceReportFile(run.value, bytes);
    return passed ? 0 : 1;
}

int runCrashStoreSelfTest(const SelfTestRun& run) {
    // The store's folder is made inside a usable temporary folder only, never in the root.
    const auto store = enterHarnessRun(run.app, QStringLiteral("crashstore"), HarnessIsolation::TemporarySettings);
    const QString scratch = store->path() + QStringLiteral("/crashreport");
    return crashReportSelfTest(scratch) == 0 ? 0 : 1;
}

int runAuthFallback(const SelfTestRun& run) {
    // The check writes nothing to a file, but its settings are a scratch store all the same.
    const auto store = enterHarnessRun(run.app, QStringLiteral("authfallback"), HarnessIsolation::TemporarySettings);
    const bool passed = keychain::testFallbackRoundTrip();
    std::fprintf(stderr, "authfallback: %s — token round-trips obfuscated through the Wine fallback store\n",
                 passed ? "PASS" : "FAIL");
    std::fflush(stderr);
    return passed ? 0 : 1;
}

int runFixSeqSelfTest(const SelfTestRun& run) {
    return runReportAndVerdict([](QString& report) { return FixSession::runSeqReframeSelfTest(&report); }, run, false);
}

} // namespace quorvane::switches
