// The crypto self-test switches; see CryptoSwitches.h.
#include "app/switches/CryptoSwitches.h"

#include "data/crypto/CryptoDepthAggregator.h"
#include "data/crypto/CryptoDepthSession.h"
#include "data/crypto/CryptoSigner.h"
#include "data/crypto/CryptoTradeSession.h"

#include <cstdio>

namespace quorvane::switches {
namespace {

// Shared ending of the four runners: the report is written whether the check passed or failed, and
// `ok` alone decides the exit code, so a failing run with an empty report still returns 1. The
// flush comes before the return so the text is out before the caller acts on the code.
int cryptoSwitchReport(bool ok, const QString& report) {
    std::fputs(report.toUtf8().constData(), stderr);
    std::fflush(stderr);
    return ok ? 0 : 1;
}

} // namespace

// The run argument is left unnamed because nothing here depends on the switch's value.
int runSignerSelfTest(const SelfTestRun&) {
    QString report;
    const bool ok = CryptoSigner::runSelfTest(&report);
    return cryptoSwitchReport(ok, report);
}

int runCryptoAggSelfTest(const SelfTestRun&) {
    QString report;
    const bool ok = CryptoDepthAggregator::runSelfTest(&report);
    return cryptoSwitchReport(ok, report);
}

int runCryptoDepthSelfTest(const SelfTestRun&) {
    QString report;
    const bool ok = CryptoDepthSession::runDepthSelfTest(&report);
    return cryptoSwitchReport(ok, report);
}

// The check fills `report` through the pointer, so it must run before the report is handed on.
int runCryptoOrderTest(const SelfTestRun&) {
    QString report;
    const bool ok = CryptoTradeSession::runOrderSelfTest(&report);
    return cryptoSwitchReport(ok, report);
}

} // namespace quorvane::switches
