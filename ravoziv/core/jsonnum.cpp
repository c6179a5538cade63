// Whole numbers of JSON documents; see jsonnum.h.
#include "core/jsonnum.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace quorvane::jsonnum {

std::optional<int> whole(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested while the value is still a double, because converting one outside int is
    // undefined behaviour. 2.0 gives 2, 2.5 fails the floor test and 1e300 fails the upper bound.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(d);
}

std::optional<int> count(const QJsonValue& v) {
    const std::optional<int> n = whole(v);
    if (n && *n < 0)
        return std::nullopt;
    return n;
}

} // namespace quorvane::jsonnum
