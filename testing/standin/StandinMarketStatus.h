// The stand-in's "/api/panels/market-status": the futures session as the simulated market
// keeps it (the exchange-time rules of market/SessionClock), with the next change found by
// stepping forward a minute at a time.
#pragma once

#include <QByteArray>

#include <cstdint>

namespace quorvane::standin {

QByteArray marketStatusJson(int64_t nowMs);

} // namespace quorvane::standin
