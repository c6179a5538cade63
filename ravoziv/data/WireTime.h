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

// The day count of the last date a reader met. A feed stamps almost every print with the same
// day, so the calendar arithmetic runs once a day instead of once a print. Owned by one reader
// and used from one thread; it starts out holding the epoch's own date.
struct Rfc3339DayCache {
    char date[10] = {'1', '9', '7', '0', '-', '0', '1', '-', '0', '1'};
    int64_t days = 0;
};

// The same reading as above, remembering the date in `cache`.
int64_t parseRfc3339Us(std::string_view text, Rfc3339DayCache& cache);

} // namespace quorvane
