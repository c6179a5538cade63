// The gamma, gamma-profile, chart-shot and level-alert self-test switches: QUORVANE_GEXSHOT (a chart over fixed bars with
// the key gamma levels, or a gamma status text instead, saved as PNG) and
// QUORVANE_LEVELALERTTEST (the level-alert tag and the orphan rule, one line per check).
#pragma once

#include "app/switches/SelfTestSwitch.h"

#include <QByteArray>

namespace quorvane::switches {

// 0 when the image was saved, else 1.
int runGexShot(const SelfTestRun& run);
// The number of failed checks.
int runLevelAlertTest(const SelfTestRun& run);
// QUORVANE_CHARTV3SHOT: one chart rendered off screen from fixture files (bars, chain, gamma
// levels, strikes, top strikes, regime, priors) and saved; 0 when the picture was saved. A
// picture that could not be saved ("FAILED") and an interaction gate asked for whose machinery
// is not built (FAIL "not built") end the run with 1.
int runChartV3Shot(const SelfTestRun& run);

// QUORVANE_GEXPROFILESHOT: the gamma profile panel over a synthetic index-future book (or a
// captured payload) saved as PNG, with an optional wheel-and-drag check; 0 when saved (and PASS).
int runGexProfileShot(const SelfTestRun& run);
// QUORVANE_GEXPROJTEST: the projection reader and the panel's admission of a projection; the
// number of failed checks.
int runGexProjTest(const SelfTestRun& run);

// The fixed "ES" series of the chart render switches: 140 one-minute bars from a seeded
// generator, as the chart's JSON payload.
QByteArray fixedEsBarsJson(bool withBuyVolume);

} // namespace quorvane::switches
