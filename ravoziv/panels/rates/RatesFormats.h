// The number texts the rates panels share: billions of dollars shown as billions or trillions,
// signed changes, and the stale-date rule of a daily fixing.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>

#include "render/RectSpan.h"

namespace quorvane::rates {

using paint::span;

// "$%.2fT" of v / 1000 from 1000 billions up (decided on the unrounded value, and on its
// magnitude when `byMagnitude`, for figures that can go negative), else the billions with the
// given number of decimals: "$%.0fB" or "$%.1fB".
QString dollarsBT(double billions, int billionDecimals, bool byMagnitude = false);
// The same without the dollar sign, switching on the value itself (a volume is never negative).
QString plainBT(double billions);
// "%+.2fT" of v / 1000 when |v| >= 1000, else "%+.1fB".
QString signedChangeBT(double billions);

// A date of ten characters or more ("2024-03-27") as its last five ("03-27"); a shorter text
// whole.
QString shortDate(const QString& date);

// The status of a daily fixing dated `date` ("yyyy-MM-dd") on the local day of `nowMs`:
// "LIVE" from today back to three days, an unreadable date included; "AS OF <date>" when it is
// older or in the future.
QString fixingStatus(const QString& date, int64_t nowMs);

} // namespace quorvane::rates
