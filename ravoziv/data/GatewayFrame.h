// What the stream client needs from one gateway text frame, read out by either frame reader
// (the fast one over simdjson, or the QJsonDocument one it falls back to) before the client
// acts on it, so that both readers are held to the same result.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <string_view>

#include "data/DepthBook.h"

namespace quorvane {

enum class GatewayFrameClass : uint8_t { Depth, Trades, AuthOk, AuthRejected, Other };

struct GatewayFrame {
    enum class Route : uint8_t { None, Depth, User, Trades };
    enum Side : uint8_t { Buy = 0, Sell = 1, NoSide = 2 };

    GatewayFrameClass cls = GatewayFrameClass::Other;
    Route route = Route::None;
    // "_system" channel with the event "session_expired".
    bool sessionExpiredEvent = false;

    // "data"."symbol" as UTF-8; empty when absent or not a text. Points into the reader's
    // buffers (or `holder`) and stays valid until the reader reads the next frame.
    std::string_view symbol;

    // Trades.
    double price = 0.0; // 0 when absent or not a number
    double size = 0.0;  // 0 when absent or not a number
    Side side = NoSide;
    int64_t tradeTimeUs = 0; // "timestamp" read strictly; 0 when absent or unreadable

    // Depth. The fast reader resets these only when it reads a depth frame's data; for other
    // frames they hold whatever the last depth frame left.
    DepthBook book;
    int bidCount = 0; // elements of "bids" and "asks" as received, levels or not
    int askCount = 0;

    // User channel.
    bool roleChanged = false;
    QString oldRole, newRole, source;

    // Reference reader only: the frame's "data" object, its symbol as read, and the bytes
    // `symbol` points into.
    QJsonObject data;
    bool haveData = false;
    QString symbolText;
    QByteArray holder;
};

} // namespace quorvane
