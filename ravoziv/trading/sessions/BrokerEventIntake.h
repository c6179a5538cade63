// What the engine-backed broker sessions share when they read the engine's events: a payload
// that is empty, broken or not an object reads as an empty object, and an error event's text.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace quorvane {

QJsonObject brokerEventObject(const QByteArray& payload);
// "kind: error", or the kind alone when the error text is empty.
QString brokerEventErrorText(const QJsonObject& event);
// "<function>: <engine's last error>", or "<function>: <no error detail>".
QString brokerEngineFailureText(const char* function);

} // namespace quorvane
