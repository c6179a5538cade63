// The fixtures the tape research checks share (the self-test switches and the tests): a
// projection whose first horizon holds given hedge units per point on the grid 6900, 7000,
// 7100, and the pattern memory's answer of three matches with their outcomes and base rates.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

#include "data/gamma/GexPayload.h"

namespace quorvane::research {

// Net gamma = units per point × spot², so the hedge curve recovers the units exactly.
GexProjection hedgeFixtureProjection(const QList<double>& unitsPerPoint);
// The answer as of `asOfSec` whose matches are at t0, t0 + 6 days and t0 + 12 days.
QByteArray patternAnswerFixture(int64_t asOfSec, int64_t t0);

} // namespace quorvane::research
