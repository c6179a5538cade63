// The studies engine's self-test switches: the built-in study check (QUORVANE_STUDYTEST), the
// bespoke members on both computation paths (QUORVANE_STUDYMEMBERS), the recompute-versioning
// report (QUORVANE_STUDYVERTEST), the plug-in load and hot-swap cycle over two library paths
// "v1;v2" (QUORVANE_PLUGINTEST) and the plug-in market-data rules (QUORVANE_STUDYMKTTEST);
// the study render switches QUORVANE_MACDSHOT, QUORVANE_TRENDARCHITECTSHOT and
// QUORVANE_PRESETSHOT (StudySwitchesShots.cpp).
#pragma once

#include "studies/StudyTypes.h"

#include <QString>

#include <vector>

class QCoreApplication;
class QImage;

namespace quorvane {
struct SelfTestRun;
}

namespace quorvane::switches {

// Each returns the number of failures as the exit code (0 = passed).
int runStudyTest(const SelfTestRun& run);
int runStudyMembers(const SelfTestRun& run);
int runStudyVerTest(const SelfTestRun& run);
int runPluginTest(const SelfTestRun& run);
int runStudyMktTest(const SelfTestRun& run);

// The seven recompute-gate cases decided on real charts with their studies on the worker pool
// (StudySwitchesGate.cpp); prints the report and returns its failures.
int runStudyRecomputeGateChecks(QCoreApplication* app);

// Each saves one picture to the switch's value and exits 1 when it was not saved (the preset
// shot also when its colour histogram calls the picture blank).
int runMacdShot(const SelfTestRun& run);
int runTrendArchitectShot(const SelfTestRun& run);
int runPresetShot(const SelfTestRun& run);

// The seeded tape of the MACD and trend-architect shots: `bars` bars `spacing` apart from
// `firstTime` (the unit is the caller's), opening at `firstOpen`; buy and sell volume split
// by the bar's direction when `withSides`.
std::vector<studies::Bar> studyShotTape(int bars, int64_t spacing, int64_t firstTime, double firstOpen, bool withSides);
// The fixed "ES" series of the preset shot: 140 one-minute bars with buy volume.
std::vector<studies::Bar> presetShotTape();
// The history document {"ohlc": [...]} the snapshot store takes.
QByteArray studyShotPayload(const std::vector<studies::Bar>& bars, bool withBuyVolume);

// The share of the most frequent colour (channels cut to their top five bits) and how many
// such colours there are; 1.0 and 0 for an empty image.
struct StudyShotHistogram {
    double topColorFrac = 1.0;
    int distinctColors = 0;
};
StudyShotHistogram studyShotHistogram(const QImage& image);
// Where the preset shot writes: the value, or "preset_render.png" in the harness's working
// folder (beside its diagnostics files) when the value is empty or "1".
QString presetShotPath(const QString& value);

} // namespace quorvane::switches
