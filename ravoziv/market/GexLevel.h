// One dealer gamma-exposure key level (call wall, put wall, gamma flip, ...) as the gamma
// fetch hands it to the panels that draw it.
#pragma once

#include <QString>

#include <cstdint>

namespace quorvane {

struct RavozivGexLevel {
    double price = 0.0;
    QString label;
    // 0 call wall, 1 put wall, 2 gamma flip, 3 max pain, 4 volatility trigger, 5 expected-move
    // high, 6 expected-move low, 7 vanna, 8 charm.
    int32_t kind = 0;
    bool operator==(const RavozivGexLevel&) const = default;
};

} // namespace quorvane
