// What a registered local feed's producer returns: whether it has something to show (or why
// not), the payload, the time the payload describes and what the producer leaves out.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    // The payload as compact JSON text, from a feed that writes its many rows out directly
    // instead of building each as an object; when set, `data` is unused, and the writer has
    // already left out credential-shaped keys, counting them in `redacted`.
    QByteArray dataJson;
    int redacted = 0;

    // The payload as a value, whichever form the producer gave.
    QJsonValue payload() const {
        if (dataJson.isEmpty())
            return data;
        const QJsonDocument doc = QJsonDocument::fromJson(dataJson);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
};

} // namespace quorvane
