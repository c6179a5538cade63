/*
 * Turns engine event payloads and engine failures into values and texts that sessions can use
 * without checking for errors themselves.
 */
#include "trading/sessions/BrokerEventIntake.h"

#include "quorvane_engine.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace quorvane {

QJsonObject brokerEventObject(const QByteArray& payload) {
    if (payload.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    // Valid JSON that is not an object, such as an array, also gives the empty object.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

QString brokerEventErrorText(const QJsonObject& event) {
    const QString kind = event.value(QStringLiteral("kind")).toString();
    const QString error = event.value(QStringLiteral("error")).toString();
    return error.isEmpty() ? kind : QStringLiteral("%1: %2").arg(kind, error);
}

QString brokerEngineFailureText(const char* function) {
    // The engine keeps its last error per thread, so call this on the thread whose call failed.
    const char* detail = quorvane_last_error_message();
    const QString name = QString::fromLatin1(function);
    if (detail && *detail)
        return QStringLiteral("%1: %2").arg(name, QString::fromUtf8(detail));
    return QStringLiteral("%1: <no error detail>").arg(name);
}

} // namespace quorvane
