/*
 * Turns a rate-limited answer into a bounded wait in milliseconds and puts that wait into words
 * for the trader.
 */
#include "services/RetryAfter.h"

namespace quorvane {

std::optional<qint64> retryAfterSeconds(const QByteArray& header) {
    bool whole = false;
    const qint64 seconds = header.trimmed().toLongLong(&whole);
    if (!whole || seconds < 0)
        return std::nullopt;
    return seconds;
}

qint64 rateLimitWaitMs(int httpStatus, const QByteArray& retryAfter) {
    if (httpStatus != 429)
        return 0;
    constexpr qint64 kUnnamedMs = 30000, kLongestMs = 600000;
    const std::optional<qint64> seconds = retryAfterSeconds(retryAfter);
    if (!seconds)
        return kUnnamedMs;
    // A header of 0 still waits 1000 ms; one of 900 is cut to 600000 ms.
    return qMin<qint64>(qMax<qint64>(*seconds, 1) * 1000, kLongestMs);
}

QString fewerRequestsText(const QString& who, qint64 waitMs) {
    // Adding 999 before dividing rounds up: 1500 ms reads as 2 s.
    return QStringLiteral("; %1 asked for fewer requests, so the next one goes in %2 s")
        .arg(who)
        .arg((qMax<qint64>(waitMs, 0) + 999) / 1000);
}

} // namespace quorvane
