// The panel base's own measurements: the cached-paint contract, the visibility gate of the
// recompute timer and memory growth under repaint, construction and cache churn.
#pragma once

class QString;

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// QUORVANE_PERFPANEL_TEST: lines into "perfpanel_diag.txt" in the working folder; exit = failures.
int runPerfPanelTest(const SelfTestRun& run);
// QUORVANE_PANELGATETEST: "panelgate: PASS|FAIL <check>" lines; exit = failures.
int runPanelGateTest(const SelfTestRun& run);
// QUORVANE_LEAKSOAK: the value is the cycle count; lines into "leaksoak_result.txt"; exit = failures.
int runLeakSoak(const SelfTestRun& run);

// The cycle count a QUORVANE_LEAKSOAK value asks for: 400 unless it is an integer of at least 50.
int leakSoakCycles(const QString& value);
// The warm-up cycles before the base reading: 50, or an eighth of the cycles from 408 on.
int leakSoakWarmup(int cycles);

} // namespace quorvane::switches
