// The film room's switches of the self-test chain.
#pragma once

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_GAMEFILMSHOT=<picture>: the drill-scenario store, then game-film windows built from
// fixture documents in a dozen states (replay, depth, drill attempts and grading, badges, no
// tape, bar replay, the scenario picker, the clock clip, honest fills, dead tape, blind), eleven
// pictures beside the path and one PASS or FAIL line, also in the path's ".txt"; exit 0 on PASS.
int runGameFilmShot(const SelfTestRun& run);

// QUORVANE_RETRADETEST: the road from a journaled round trip to a re-trade drill (the window
// rule, the journal's request, the drill's reference trade, MY TAPE and the ORIG row); one
// "retrade: PASS|FAIL <check>" line per check; a value ending in ".png" also saves the drill;
// exit = failures.
int runRetradeTest(const SelfTestRun& run);

// QUORVANE_EVALGYMTEST: the evaluation rules driven with fills and marked prices; one
// "evalgym: PASS|FAIL <check>" line per check; exit = failures.
int runEvalGymTest(const SelfTestRun& run);

// QUORVANE_EVALWINDOWTEST: an evaluation run in a drill over a fixture tape (start, cap,
// daily lockout, end, a failed load offered again); "evalwindow: ..." lines; a value ending in
// ".png" also saves the window; exit = failures.
int runEvalWindowTest(const SelfTestRun& run);

// QUORVANE_CLIPEXPORTTEST: voice-note WAVs, their mix into a clip's sound track, the MP4
// writer and the film room's export on real files; "clipexport: ..." lines; a value ending in
// ".png" also saves the film window; exit = failures.
int runClipExportTest(const SelfTestRun& run);

} // namespace quorvane::switches
