#include "services/RetryAfter.h"

namespace quorvane {

std::optional<qint64> retryAfterSeconds(const QByteArray& header) {
    bool whole = false;
    const qint64 seconds = header.trimmed().toLongLong(&whole);
    if (!whole || seconds < 0)
        return std::nullopt;
    return seconds;
}

QString fewerRequestsText(const QString& who, qint64 waitMs) {
    return QStringLiteral("; %1 asked for fewer requests, so the next one goes in %2 s")
        .arg(who)
        .arg((qMax<qint64>(waitMs, 0) + 999) / 1000);
}

} // namespace quorvane
