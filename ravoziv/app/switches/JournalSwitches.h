// The journal store's check set of the self-test chain.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_JOURNALTEST: a close write that fails is held in memory under a negative id and
// queued for the retry, never lost; prints "journal: PASS|FAIL <label>" and a summary, and
// exits with the failure count.
int runJournalTest(const SelfTestRun& run);

} // namespace quorvane::switches
