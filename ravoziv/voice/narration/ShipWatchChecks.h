// The narrator's worked checks, in their fixed order: every pure decision of the narrator on
// fixed inputs (prints, governor, levels, countdowns, headlines, statements, moves, composition,
// flow, session moments and extremes, absorption, divergence, leadership, imbalance, drag, walls,
// day phases and cross-market reads). Run by the QUORVANE_SHIPWATCH switch and by the tests.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "data/DepthBook.h"
#include "voice/xmarket/xmarket.h"

namespace quorvane::narrationcheck {

using Report = std::function<void(bool pass, const QString& name, const QString& detail)>;

// Runs every check in order, reporting each; returns the number of failures. Every line the
// narrator said in them is appended to `said` when one is given.
int runShipWatchChecks(const Report& report, QStringList* said = nullptr);

// Tick 0.25, eight bid levels from 5000 down and eight ask levels from 5000.25 up, every bid of
// size `bid` and every ask of size `ask`.
DepthBook fixtureBook(uint32_t bid, uint32_t ask, bool crossed);

// The synthetic minute series of the cross-market checks: a focus and partners "ES", "YM" and
// "RTY" that share (or do not share) a common factor, and a pair that decouples at minute 100.
struct CrossFixture {
    xmarket::MinuteSeries focus;
    xmarket::MinuteSeries es;
    xmarket::MinuteSeries ym;
    xmarket::MinuteSeries rty;
    xmarket::MinuteSeries decouplingFocus;
    xmarket::MinuteSeries decouplingEs;
};
CrossFixture crossFixture();

} // namespace quorvane::narrationcheck
