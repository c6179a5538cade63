// The stand-in's answers are compact JSON documents.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane::standin {

inline QByteArray compactJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace quorvane::standin
