// The session journals: the per-session event log and the in-memory message log, and the film notes
// recorded into a session.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_SESSIONLOGTEST: "sessionlogtest: PASS|FAIL <check>", "sessionlogtest: <n> failure(s)";
// exit = failures (4 when no temporary folder can be made).
int runSessionLogTest(const SelfTestRun& run);
// QUORVANE_FILMNOTETEST: "filmnotetest: PASS|FAIL <check>", "filmnotetest: <n> failure(s)"; the voice-note WAV
// writer and a note's event in the session journal; exit = failures (4 when no temporary folder can be made).
int runFilmNoteTest(const SelfTestRun& run);

} // namespace quorvane::switches
