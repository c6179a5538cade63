// The tape research tools' self-test switches: QUORVANE_PATTERNMEMORYTEST (the covered roots
// and the pattern memory window over a fixture answer and its failures) and
// QUORVANE_HEDGETAPETEST (the hedge curve's integrals and the hedge tape's rows). Each prints
// one line per check and returns the number of failed checks; a value ending in ".png" also
// saves the window.
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

int runPatternMemoryTest(const SelfTestRun& run);
int runHedgeTapeTest(const SelfTestRun& run);

} // namespace quorvane::switches
