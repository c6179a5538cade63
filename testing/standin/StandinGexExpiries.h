// The per-expiry split of the stand-in's dealer gamma: today's expiry and the next ones, each
// with its share of the chain, a net sign and its own walls and flip near the money.
#pragma once

#include <QJsonArray>

#include <cstdint>

namespace quorvane::standin {

// Expiries at 16:00 New York from the day of nowMs on; prices on the strike step around atm.
QJsonArray standinGexExpiries(double atm, double step, int64_t nowMs);

} // namespace quorvane::standin
