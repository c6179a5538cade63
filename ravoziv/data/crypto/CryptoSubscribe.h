// What the depth session writes on a venue socket: subscriptions, the keepalive text and the
// answers to venue heartbeats. Pure functions of venue, symbols and the clock reading given.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QJsonObject;
class QJsonValue;

namespace quorvane::cryptosub {

// Compact JSON text of an object.
QString dump(const QJsonObject& object);

// The depth of the Kraken book subscription. Kraken keeps the book at that depth and does not
// send the removal of a level that a better one pushes out, so the reader cuts it there too.
inline constexpr int kKrakenBookDepth = 25;

// The socket address of a venue for the symbols; KuCoin's comes from its bullet reply instead.
QString wsUrl(int venue, const QStringList& symbols, const QString& kucoinAddress);

// The subscription frames sent on connect (empty for Binance, dYdX, KuCoin and unknown values).
QStringList subscribeOnConnect(int venue, const QStringList& symbols, qint64 nowMs);
// The subscription frames sent when the venue's greeting arrives (dYdX "connected", KuCoin
// "welcome"); empty for other venues.
QStringList subscribeOnGreeting(int venue, const QStringList& symbols, qint64 nowMs);
// The text sent after the ping control frame on each keepalive tick; empty for none.
QString keepaliveText(int venue, qint64 nowMs);
// Crypto.com heartbeat answer and HTX pong, echoing the venue's value unchanged.
QString cryptoComHeartbeatAnswer(const QJsonValue& id);
QString htxPong(const QJsonValue& ping);

} // namespace quorvane::cryptosub
