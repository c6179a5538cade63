// Whole numbers as a JSON reply or file gives them. A JSON number is a double: a count sent as
// 2.5, 1e300 or a text must not become a count by truncation, so each reader asks here.
#pragma once

#include <optional>

class QJsonValue;

namespace quorvane::jsonnum {

// A JSON number without a fractional part inside the 32-bit range; none for anything else
// (missing, null, a text, a fraction, out of range).
std::optional<int> whole(const QJsonValue& v);
// A count a reply gives: such a number of 0 or more. None for anything else, a negative count
// included, so that a panel shows it as missing and never as a count.
std::optional<int> count(const QJsonValue& v);

} // namespace quorvane::jsonnum
