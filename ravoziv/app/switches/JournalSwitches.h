// The journal's check sets of the self-test chain.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_JOURNALTEST: a close write that fails is held in memory under a negative id and
// queued for the retry, never lost; prints "journal: PASS|FAIL <label>" and a summary, and
// exits with the failure count.
int runJournalTest(const SelfTestRun& run);

// QUORVANE_JOURNALARCHIVETEST: an archive exported, verified and planned for a restore (which
// stages nothing), a corrupted copy refused, a failed export leaving the good one, a forced
// generation, and pruning that keeps the newest and every safety copy.
int runJournalArchiveTest(const SelfTestRun& run);
// QUORVANE_WATCHFOLDER: a broker export recognised and booked once, re-imports and appended
// exports de-duplicated, a corrupt recognised file fabricating nothing, a foreign file ignored.
int runWatchFolderTest(const SelfTestRun& run);
// QUORVANE_IMPORTTEST (the fixture folder): the symbol normaliser's table, the synthetic key,
// each fixture export against "expectations.json" and imported three times, then the journal's
// version and stored keys (after upgrading a version-2 journal with QUORVANE_IMPORTTEST_V2DB);
// lines also go to "_results.txt" in the folder.
int runImportTest(const SelfTestRun& run);

// QUORVANE_JOURNALSHOT=<picture>: the journal window over a seeded journal, saved as the
// picture and its "_analytics" and "_exits" variants; one "saved"/"FAILED" line each; the number
// of pictures that could not be saved.
int runJournalShot(const SelfTestRun& run);

// QUORVANE_REPORTCARDSHOT=<base picture path>: the report cards over a seeded journal, one
// "reportcardshot: PASS|FAIL <check>" line per check, four cards saved beside the base path and
// the lines in its ".txt"; exit = failures.
int runReportCardShot(const SelfTestRun& run);

} // namespace quorvane::switches
