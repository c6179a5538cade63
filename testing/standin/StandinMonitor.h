// The stand-in's recorded sessions for the market monitor, "/api/panels/market-monitor": its
// last New York cash sessions as the session list, a session's names with their opening prices,
// and the prints of a window of the session from the simulated tape.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvane::standin {

class Market;

// The last five cash sessions that have opened by `nowMs`, newest first ("yyyyMMdd").
QByteArray monitorSessionsJson(int64_t nowMs);
// A session's start, length and names; an unknown date answers an "error".
QByteArray monitorHeaderJson(const QString& date, Market& market, int64_t nowMs);
// The prints of [from, to) ms into the session, never past now nor the session's end; "to" is
// the end actually served. At most `kMonitorMaxPrints` prints, the window cut where they end.
QByteArray monitorWindowJson(const QString& date, int64_t fromMs, int64_t toMs, Market& market, int64_t nowMs);
inline constexpr int kMonitorMaxPrints = 20000;

} // namespace quorvane::standin
