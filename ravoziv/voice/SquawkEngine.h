// The squawk's spoken call-outs. For now it carries how a price is said aloud; the call-out
// engine and its voices join it later.
#pragma once

#include <QString>

namespace quorvane {

class SquawkEngine {
public:
    // A price in words at the resolution of a tick (0 or less counts as 0.01):
    // 6507.25 -> "six thousand five hundred seven point two five".
    static QString spokenPrice(double price, double tick);
};

} // namespace quorvane
