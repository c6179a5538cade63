// QUORVANE_JOURNALTEST on the process-wide store inside the harness sandbox, so the trader's
// own journal is never touched.
#include "app/switches/JournalSwitches.h"

#include "app/switches/SelfTestSwitch.h"
#include "journal/TradeStore.h"
#include "selftest/HarnessSandbox.h"
#include "selftest/TemporarySettingsStore.h"

#include <QApplication>

#include <cstdio>

namespace quorvane::switches {

// Returns 4 when the sandbox could not be entered; with three checks, the failure count cannot
// reach that value.
int runJournalTest(const SelfTestRun& run) {
    const auto settings =
        enterHarnessRun(run.app, QStringLiteral("journaltest"), HarnessIsolation::SandboxAndTemporarySettings);
    if (!settings)
        return 4;
    int failures = 0;
    const auto check = [&failures](bool ok, const char* label) {
        std::fprintf(stderr, "journal: %s %s\n", ok ? "PASS" : "FAIL", label);
        failures += ok ? 0 : 1;
    };
    TradeStore& store = TradeStore::instance();
    // Starts from an emptied queue, and the later checks still compare with the size measured
    // here.
    store.clearPendingCloseWritesForTest();
    const qsizetype before = store.pendingCloseWrites().size();
    // The switch must be on before the SELL, since that fill closes the position and triggers the
    // write that has to fail.
    store.failCloseWritesForTest() = true;
    store.recordFill(QStringLiteral("ZZJT"), QStringLiteral("BUY"), 1, 100.0, 0.0, QString(), 0.0,
                     QStringLiteral("PAPER"));
    store.recordFill(QStringLiteral("ZZJT"), QStringLiteral("SELL"), 1, 101.0, 0.0, QString(), 0.0,
                     QStringLiteral("PAPER"));
    check(store.pendingCloseWrites().size() == before + 1, "failed-close-enqueued-for-retry");
    bool retained = false;
    // One and the same trade must meet every condition. Buying one at 100 and selling it at 101
    // without fees makes the net result positive.
    for (const RoundTripTrade& t : store.trades(TradeFilter{}))
        retained = retained || (t.symbol == QLatin1String("ZZJT") && t.closeMs >= 1 && t.id < 0 && t.netPnl > 0 &&
                                !t.entryFills.isEmpty());
    check(retained, "failed-close-retained-in-memory-negative-id");
    // The store is shared by the whole process, so the forced failure is switched off and the
    // queued write dropped before returning.
    store.failCloseWritesForTest() = false;
    store.clearPendingCloseWritesForTest();
    check(store.pendingCloseWrites().size() == before, "retry-queue-cleared");
    std::fprintf(stderr, "journal: %s (%d failure(s))\n", failures == 0 ? "ALL PASS" : "FAILED", failures);
    std::fflush(stderr);
    return failures;
}

} // namespace quorvane::switches
