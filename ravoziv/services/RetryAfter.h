// The one reading of a rate limit's Retry-After and the one sentence that tells the trader of
// the pause; each caller keeps its own wait for a reply that names none.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvane {

// The whole seconds (0 or more) the header asks to wait; nothing when it is missing or not a
// whole number (the HTTP-date form is not read: the callers then wait by their own rule).
std::optional<qint64> retryAfterSeconds(const QByteArray& header);

// The pause a "429 Too Many Requests" asks for, in ms: its Retry-After in whole seconds (at
// least one, at most ten minutes), 30 s when it names none; 0 for any other status.
qint64 rateLimitWaitMs(int httpStatus, const QByteArray& retryAfter);

// "; <who> asked for fewer requests, so the next one goes in N s", N rounded up.
QString fewerRequestsText(const QString& who, qint64 waitMs);

} // namespace quorvane
