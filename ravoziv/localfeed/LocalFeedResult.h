// What a registered local feed's producer returns: whether it has something to show (or why
// not), the payload, the time the payload describes and what the producer leaves out.
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvane {

struct LocalFeedResult {
    bool available = false;
    QString reason;
    QJsonValue data;
    int64_t asOfMs = 0; // 0 or less states no time
    int count = -1;     // -1: not stated
    QString asOfBasis;
    QStringList excluded;
};

} // namespace quorvane
