// Timestamp readers for gateway frames: a lenient one for depth ordering keys and a
// strict RFC 3339 one for trade times. Pure; callable from any thread.
#pragma once

#include <QStringView>
#include <cstdint>
#include <string_view>

class QJsonValue;

namespace quorvane {

// Milliseconds since the epoch from an ISO 8601 string or a numeric seconds/milliseconds
// value; 0 for anything unreadable.
int64_t parseWireTimestampMs(const QJsonValue& value);

// Microseconds since the epoch from a strict RFC 3339 date-time; 0 on failure.
int64_t parseRfc3339Us(QStringView text);
int64_t parseRfc3339Us(std::string_view text);

} // namespace quorvane
