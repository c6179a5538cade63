// The silence watch of a stream socket. A stream that stays open while nothing arrives (a
// venue or broker that stopped, a link gone without a close) shows its last book as live for
// good; the watch hears every frame and every answer to the owner's pings, and when nothing at
// all came for its whole interval it tells the owner once, who says so and connects again.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;
class QWebSocket;

namespace quorvane {

class StreamSilence : public QObject {
    Q_OBJECT
public:
    StreamSilence(QObject* parent, std::function<void()> silent);
    // Watches this socket from now on (the one before is let go).
    void watch(QWebSocket* socket, int intervalMs);
    void stop();
    int intervalMs() const;

private:
    void heard();

    QTimer* m_timer;
    QPointer<QWebSocket> m_socket;
    QList<QMetaObject::Connection> m_links;
    std::function<void()> m_silent;
};

// What a trader reads of a host that did not answer in time (a stream's open, a request): "no
// answer from <host> within <n> s", the seconds as the bound was set (10, 0.4). The host alone,
// never the address, which may carry a token.
QString noAnswerText(const QString& host, int boundMs);

} // namespace quorvane
