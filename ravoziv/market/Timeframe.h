// Timeframe tokens ("1m", "4h", "1D", "R1", ...) and their minute counts, bucket lengths
// and spoken labels. Pure functions, safe on any thread.
#pragma once

#include <QString>
#include <cstdint>

namespace quorvane {

int timeframeMinutes(const QString& tf);
int customTimeframeMinutes(const QString& tf);
QString minuteTimeframeToken(int minutes);
int64_t timeframeBucketSeconds(const QString& tf);
QString canonicalTimeframe(const QString& tf);
QString spokenTimeframeLabel(const QString& tf);

} // namespace quorvane
