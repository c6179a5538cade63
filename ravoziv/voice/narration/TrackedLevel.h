// A price level the narrator watches for crosses and failed pushes, with the words that end the
// sentence about it ("yesterday's high", "the call wall"); the label is also its identity.
#pragma once

#include <QString>

namespace quorvane {

struct TrackedLevel {
    double price = 0;
    QString label;
    bool operator==(const TrackedLevel&) const = default;
};

} // namespace quorvane
