// What one message a peer sends over a WebSocket may hold. Qt's socket takes messages of up to
// 2 GB by default, each kept whole in memory before the first byte of it is read: one message
// from a peer gone wrong could take the terminal's memory. The largest any feed here sends (a
// full book) is a few hundred kilobytes; a longer one closes the connection with code 1009.
#pragma once

#include <QWebSocket>
#include <QtGlobal>

namespace quorvane {

inline constexpr qint64 kMaxWebSocketMessageBytes = 64ll * 1024 * 1024;

inline void capIncomingMessages(QWebSocket& socket) {
    socket.setMaxAllowedIncomingMessageSize(quint64(kMaxWebSocketMessageBytes));
    socket.setMaxAllowedIncomingFrameSize(quint64(kMaxWebSocketMessageBytes));
}

} // namespace quorvane
