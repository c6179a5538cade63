// Silence watch of a stream socket; see StreamSilence.h.
#include "data/StreamSilence.h"

#include <QTimer>
#include <QWebSocket>

namespace quorvane {

StreamSilence::StreamSilence(QObject* parent, std::function<void()> silent)
    : QObject(parent), m_timer(new QTimer(this)), m_silent(std::move(silent)) {
    // Fires once after a silence, then stays idle until heard() or watch() starts it again.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The QPointer turns null when the socket is destroyed without a stop(), so a timer still
        // running then reports nothing.
        if (m_socket && m_silent)
            m_silent();
    });
}

void StreamSilence::watch(QWebSocket* socket, int intervalMs) {
    // Cutting the old links first keeps frames of the previous socket from restarting the new
    // timer; a null socket just ends the watch.
    stop();
    m_socket = socket;
    if (!socket)
        return;
    m_timer->setInterval(intervalMs);
    m_links << connect(socket, &QWebSocket::textMessageReceived, this, &StreamSilence::heard)
            << connect(socket, &QWebSocket::binaryMessageReceived, this, &StreamSilence::heard)
            << connect(socket, &QWebSocket::pong, this, &StreamSilence::heard);
    m_timer->start();
}

void StreamSilence::stop() {
    for (const QMetaObject::Connection& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_socket.clear();
    m_timer->stop();
}

// Reads 0 once a silence has run out, as well as after stop().
int StreamSilence::intervalMs() const { return m_timer->isActive() ? m_timer->interval() : 0; }

void StreamSilence::heard() {
    if (m_socket)
        m_timer->start();
}

QString noAnswerText(const QString& host, int boundMs) {
    return QStringLiteral("no answer from %1 within %2 s").arg(host, QString::number(boundMs / 1000.0));
}

} // namespace quorvane
