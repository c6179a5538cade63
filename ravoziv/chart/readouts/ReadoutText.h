// How the chart's readouts write times and amounts, so the autopsy and the dossier agree.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

// `ms` on the display clock in `format` (English day and month names), a blank and the zone
// suffix: "14 Jan  09:30:00 ET".
QString readoutStamp(int64_t ms, const QString& format);
// A volume or size: 2 decimals when it is not a whole number (beyond 1e-9), else none.
QString readoutAmount(double value);

} // namespace quorvane
