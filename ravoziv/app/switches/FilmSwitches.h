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

} // namespace quorvane::switches
