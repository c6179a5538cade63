// The texts and colours the tape research windows share: signed point moves, shares and the
// colour of a move's sign.
#pragma once

#include <QColor>
#include <QString>

namespace quorvane::research {

// "—" when not finite, "0.00" below half a cent, else "+" or "−" (U+2212) and two decimals.
QString signedPts(double x);
// A share as a whole percent ("63%"), "—" when not finite.
QString pctWhole(double x);
// A share with one decimal ("63.4%"), "—" when not finite.
QString pctOneDecimal(double x);
// The sign colour: muted for a move under half a cent, long above, short below; `notFinite`
// for a value that is not a number.
QColor signColour(double x, const QColor& notFinite);
// A whole number in English grouping ("1,000").
QString englishGrouped(qint64 n);

} // namespace quorvane::research
