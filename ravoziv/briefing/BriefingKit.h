// Small rules the briefing panels share: a symbol as a value inside a service path, whether
// this run is a screenshot run (animations start finished), and the fonts of their rows.
#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>

#include <optional>

namespace quorvane::briefing {

// Every byte outside the unreserved URL characters percent-encoded, so a symbol such as
// "BRK/B&x=1" stays one value of the path it is put in.
QString pathValue(const QString& symbol);
// QUORVANE_PANELSHOT or QUORVANE_PRESETWS is set: animations start finished or frozen.
bool screenshotRun();

// The reply as a JSON object; nothing when it is a failed reply, with the failure's text: not a
// JSON object ("bad json"), or the service's own "error" (a 200 that carries one is no data).
std::optional<QJsonObject> replyOrFailure(const QByteArray& body, QString* failure);
// The same, and a failed reply too when the object leaves out the list under `key` (missing,
// null, or not a list): a reply without its section says nothing of it, and read as an empty
// list it would stand as a good answer with nothing in it ("no releases today", "no movers").
std::optional<QJsonObject> replyWithList(const QByteArray& body, const QString& key, QString* failure);

// The time-out of every briefing request but the volatility surface's.
inline constexpr int kServiceTimeoutMs = 9000;
// A box given by its edges, all four inclusive.
inline QRect edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }
// An earnings report's slot ("BMO", "AMC", "DAY") from the service's time of day, else `otherwise`.
QString reportSlot(const QString& timeOfDay, const QString& otherwise);

} // namespace quorvane::briefing
