// The stream's WebSocket. A plain ws:// address is spoken here over a QTcpSocket (the client
// side of RFC 6455: the upgrade, masked frames out, fragmented messages, ping, pong and close);
// a wss:// address goes through a QWebSocket, made only then. A QWebSocket sets up TLS the moment
// it is made (the OpenSSL libraries, their provider tables and the default configuration, about
// 5 MB resident for the life of the process), which a desk on a plain stream never uses.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include "data/WebSocketLimits.h"

class QTcpSocket;
class QTimer;
class QWebSocket;

namespace quorvane {

class StreamSocket : public QObject {
    Q_OBJECT
public:
    // A message or frame longer than this closes the connection with code 1009: the stream's
    // largest frames (a full book) are a few hundred kilobytes.
    static constexpr qint64 kMaxMessageBytes = kMaxWebSocketMessageBytes;

    // How long an open may take, from the call to the accepted upgrade (the TCP connection, a TLS
    // handshake and the upgrade's answer). A gateway that has hung still takes connections, so
    // without a limit one attempt would wait for it, and hold off every retry, for good.
    static constexpr int kDefaultOpenTimeoutMs = 10000;

    explicit StreamSocket(QObject* parent = nullptr);
    ~StreamSocket() override;

    // Drops a connection still open or opening (without disconnected) and connects to url.
    void open(const QUrl& url);
    // Sends the close frame and ends the connection; disconnected follows.
    void close(quint16 code = 1000, const QString& reason = QString());
    // A ping frame; its pong reports the round trip.
    void ping(const QByteArray& payload = QByteArray());
    // Queues one text message; the bytes queued, or -1 when the socket is not open.
    qint64 sendTextMessage(const QString& text);

    // Takes effect at the next open; 0 or less waits without a limit.
    void setOpenTimeout(int ms) { m_openTimeoutMs = ms; }

    bool isOpen() const;
    // The code and reason of the close the far end sent on the last connection (0 and empty when
    // it sent none: a dropped link, a refused attempt, or a close this side began).
    quint16 peerCloseCode() const { return m_peerCloseCode; }
    const QString& peerCloseReason() const { return m_peerCloseReason; }
    // Whether this socket ever made its QWebSocket (only a wss:// address does).
    bool madeTlsSocket() const { return m_secure != nullptr; }

signals:
    void connected();
    // After every open that does not end in another open: a refused or failed attempt, a
    // failed upgrade, a close from either side or a dropped connection.
    void disconnected();
    // A whole text message as UTF-8, checked to be UTF-8: its reader takes the bytes, with no
    // QString made of them (a wss:// message, which Qt decodes, is encoded back).
    void textMessageReceived(const QByteArray& utf8);
    void pong(quint64 elapsedMs, const QByteArray& payload);

private:
    enum class State { Unconnected, Connecting, Upgrading, Open, Closing };

    QWebSocket* secureSocket();
    void dropPlain();
    void onTcpConnected();
    void onTcpReadable();
    void onTcpUnconnected();
    // false when the reply is incomplete; fails the connection on a reply that refuses.
    bool readUpgradeReply();
    // Reads the whole frames in m_in; false when the connection was failed or dropped.
    bool readFrames();
    bool onFrame(int opcode, bool fin, QByteArray payload);
    void sendFrame(int opcode, const QByteArray& payload);
    void fail(quint16 code, const char* why);
    // The open took longer than its limit: the attempt ends as a failed one.
    void armOpenTimer();
    void onOpenTimeout();
    void stopOpenTimer();

    QWebSocket* m_secure = nullptr;
    QTcpSocket* m_tcp = nullptr;
    State m_state = State::Unconnected;
    QUrl m_url;
    QByteArray m_upgradeRequest;
    QByteArray m_acceptKey;
    QByteArray m_in;
    QByteArray m_message;
    bool m_inMessage = false;
    bool m_textMessage = false;
    QElapsedTimer m_pingClock;
    QTimer* m_openTimer = nullptr;
    int m_openTimeoutMs = kDefaultOpenTimeoutMs;
    quint16 m_peerCloseCode = 0;
    QString m_peerCloseReason;
    bool m_closingHere = false; // the secure socket's close was this side's
    bool m_binarySaid = false;  // a binary message on this connection was said in the log
    // A binary message: the stream speaks text, so it is ignored, said once a connection.
    void ignoreBinary(qsizetype bytes);
};

} // namespace quorvane
