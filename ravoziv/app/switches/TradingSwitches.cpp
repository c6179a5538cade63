/*
 * Runs the trading self-tests and turns each result into an exit code with a report on stderr. A
 * run passes a string to its self-test, gets a pass flag back and hands both to one of two report
 * helpers. The risk lock and broker gate runs enter a harness with temporary settings first and
 * keep its store to the end; the session runs ignore their argument and call the session's static
 * test directly.
 */
#include "app/switches/TradingSwitches.h"

#include <QApplication>

#include "app/switches/SelfTestSwitch.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"
#include "trading/TradingSelfTest.h"
#include "trading/sessions/AlpacaSession.h"
#include "trading/sessions/MtBridgeSession.h"
#include "trading/sessions/OandaSession.h"

#include <cstdio>

namespace quorvane::switches {

namespace {

// Puts the verdict under the switch's name on a line after the report.
int tradingSwitchReport(const char* name, bool ok, const QString& report) {
    std::fprintf(stderr, "%s\n%s: %s\n", report.toUtf8().constData(), name, ok ? "PASS" : "FAIL");
    std::fflush(stderr);
    return ok ? 0 : 1;
}

} // namespace

int runRiskLockTest(const SelfTestRun& run) {
    // The checks set and clear risk limits: never the trader's own.
    const auto store = enterHarnessRun(run.app, QStringLiteral("risklocktest"), HarnessIsolation::TemporarySettings);
    QString report;
    const bool ok = runRiskLockSelfTest(&report);
    return tradingSwitchReport("risklocktest", ok, report);
}

int runBrokerGateTest(const SelfTestRun& run) {
    const auto store = enterHarnessRun(run.app, QStringLiteral("brokergatetest"), HarnessIsolation::TemporarySettings);
    QString report;
    const bool ok = runBrokerGateSelfTest(&report);
    return tradingSwitchReport("brokergatetest", ok, report);
}

// Prints the report as it is, with no verdict or line end added, so the result shows in the return
// value.
static int sessionSelfTestReport(bool ok, const QString& report) {
    std::fprintf(stderr, "%s", report.toUtf8().constData());
    std::fflush(stderr);
    return ok ? 0 : 1;
}

int runOandaSelfTest(const SelfTestRun&) {
    QString report;
    const bool ok = OandaSession::runSelfTest(&report);
    return sessionSelfTestReport(ok, report);
}

int runAlpacaSelfTest(const SelfTestRun&) {
    QString report;
    const bool ok = AlpacaSession::runSelfTest(&report);
    return sessionSelfTestReport(ok, report);
}

int runMtBridgeSelfTest(const SelfTestRun&) {
    QString report;
    const bool ok = MtBridgeSession::runSelfTest(&report);
    return sessionSelfTestReport(ok, report);
}

} // namespace quorvane::switches
