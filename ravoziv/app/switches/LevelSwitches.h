// The levels and alerts self-checks: the levels store on a fresh journal file
// (QUORVANE_LEVELSTEST), the touch classification, live engine, touch storage and backfill
// (QUORVANE_LEVELTOUCHTEST), the scorecards (QUORVANE_LEVELSCORETEST), the classic drawings move
// (QUORVANE_CLASSICMIGRATETEST), the drawing history (QUORVANE_DRAWINGTEST), the alertable study
// outputs (QUORVANE_ALERTSTUDYTEST), the dealer-book tracker (QUORVANE_BOOKALERTTEST), and the
// drawn levels with touch badges and the hover card rendered off screen (QUORVANE_LEVELSSHOT).
// Each returns the number of failed checks (the shot: 0 when the picture was saved).
#pragma once

#include "app/switches/SelfTestSwitch.h"

namespace quorvane::switches {

int runLevelsTest(const SelfTestRun& run);
int runLevelTouchTest(const SelfTestRun& run);
int runLevelScoreTest(const SelfTestRun& run);
int runClassicMigrateTest(const SelfTestRun& run);
int runDrawingTest(const SelfTestRun& run);
int runAlertStudyTest(const SelfTestRun& run);
int runBookAlertTest(const SelfTestRun& run);
int runLevelsShot(const SelfTestRun& run);
// QUORVANE_LEVELSCORECARDSHOT: the journal's levels board over the scorecard fixture, saved to the path.
int runLevelScorecardShot(const SelfTestRun& run);

} // namespace quorvane::switches
