// A scriptable stream gateway on 127.0.0.1 for tests: records every text frame it receives
// (with the connection it came on and the request URL of each connection), answers frames by
// script, pushes frames to clients, and can drop connections or refuse handshakes.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "Deadlines.h"

class QWebSocket;
class QWebSocketServer;
class QTcpServer;

namespace quorvane::testkit {

class WsGateway : public QObject {
    Q_OBJECT
public:
    struct Frame {
        int connection; // 0-based index of the connection in order of arrival
        QString text;
    };

    // Returns the replies to send for one received frame (may be empty).
    using Script = std::function<QStringList(const QString& frame)>;

    explicit WsGateway(QObject* parent = nullptr);
    ~WsGateway() override;

    bool listen(quint16 port = 0);
    // Listens with TLS (certificate and key in PEM, see TestCertificates.h); the base address
    // is then "wss://". Call instead of listen().
    bool listenTls(const QByteArray& certPem, const QByteArray& keyPem, quint16 port = 0);
    quint16 port() const;
    // "ws://127.0.0.1:<port>" ("wss://" with TLS), the base address a client is pointed at.
    QString baseUrl() const;

    void setScript(Script script) { m_script = std::move(script); }
    // Answers for binary frames: the binary frames to send back (may be empty).
    using BinaryScript = std::function<QList<QByteArray>(const QByteArray& frame)>;
    void setBinaryScript(BinaryScript script) { m_binaryScript = std::move(script); }
    const QList<QByteArray>& binaryFrames() const { return m_binaryFrames; }

    const QList<Frame>& frames() const { return m_frames; }
    QStringList frameTexts() const;
    QStringList frameTexts(int connection) const;
    // Whether connection `connection` last asked for `channel` ("trades:ES") with a subscribe,
    // not an unsubscribe: a venue sends a channel's prints from the one to the other only.
    bool channelOpen(int connection, const QString& channel) const;
    // Every channel connection `connection` holds open that way, sorted.
    QStringList openChannels(int connection) const;
    void clearFrames() { m_frames.clear(); }
    // A long-running gateway turns this off so that its memory stays flat; frameReceived
    // is still emitted.
    void setRecording(bool on) { m_recording = on; }

    int connectionCount() const { return m_urls.size(); } // connections accepted so far
    int openConnections() const;
    QUrl requestUrl(int connection) const { return m_urls.value(connection); }

    // Sends a text frame to every open connection.
    void sendToAll(const QString& text);
    // Sends a text frame to one connection; false when it is not open.
    bool sendTo(int connection, const QString& text);
    // Binary frames, to every open connection or to one.
    void sendBinaryToAll(const QByteArray& bytes);
    bool sendBinaryTo(int connection, const QByteArray& bytes);
    // Bytes queued on a connection's socket but not yet written (0 when it is closed).
    qint64 pendingBytes(int connection) const;
    // Closes every open connection from the server side (with a close handshake), or
    // aborts the TCP connections without one.
    void dropAll(bool abortive = false);

    // Waits (spinning the event loop) until the predicate holds or the time runs out.
    static bool waitFor(const std::function<bool()>& predicate, int timeoutMs);
    bool waitForFrames(int count, int timeoutMs = kMustHappenMs) const;
    bool waitForConnections(int count, int timeoutMs = kMustHappenMs) const;

signals:
    void frameReceived(int connection, const QString& text);
    void connectionOpened(int connection);
    void connectionClosed(int connection);

private:
    void onNewConnection();

    QWebSocketServer* m_server;
    QList<QWebSocket*> m_sockets;
    QList<QUrl> m_urls;
    QList<Frame> m_frames;
    Script m_script;
    BinaryScript m_binaryScript;
    QList<QByteArray> m_binaryFrames;
    bool m_recording = true;
    bool m_secure = false;
};

// Accepts TCP connections on 127.0.0.1 and closes each at once, so every WebSocket
// handshake fails; records when each attempt arrived (monotonic ms).
class RefusingGateway : public QObject {
    Q_OBJECT
public:
    explicit RefusingGateway(QObject* parent = nullptr);
    bool listen();
    QString baseUrl() const;
    const QList<qint64>& attemptTimesMs() const { return m_times; }

private:
    QTcpServer* m_server;
    QList<qint64> m_times;
};

// A gateway that has hung: it takes each TCP connection and never says a word, neither the
// upgrade's answer nor a TLS handshake. Counts the connections taken and those the client
// has since ended.
class SilentGateway : public QObject {
    Q_OBJECT
public:
    explicit SilentGateway(QObject* parent = nullptr);
    bool listen();
    // "ws://127.0.0.1:<port>", or "wss://" for a client that is to wait for its TLS handshake.
    QString baseUrl(bool tls = false) const;
    int accepted() const { return m_accepted; }
    int endedByClient() const { return m_ended; }

private:
    QTcpServer* m_server;
    int m_accepted = 0;
    int m_ended = 0;
};

// A gateway that answers the WebSocket upgrade and then falls silent for good, as a venue
// that stopped or a link gone without a close: no frame, no answer to a ping, no close. Reads
// and drops what the client sends. Counts the upgrades it answered.
class MuteAfterUpgradeGateway : public QObject {
    Q_OBJECT
public:
    explicit MuteAfterUpgradeGateway(QObject* parent = nullptr);
    bool listen();
    QString baseUrl() const; // "ws://127.0.0.1:<port>"
    int upgraded() const { return m_upgraded; }

private:
    QTcpServer* m_server;
    int m_upgraded = 0;
};

// A gateway on a slow link: it answers the WebSocket upgrade, says nothing of its own, and answers
// each ping with its pong `pongDelayMs` later, each ping its own pong. Counts the pings.
class LatePongGateway : public QObject {
    Q_OBJECT
public:
    explicit LatePongGateway(int pongDelayMs, QObject* parent = nullptr);
    bool listen();
    QString baseUrl() const; // "ws://127.0.0.1:<port>"
    int pings() const { return m_pings; }

private:
    QTcpServer* m_server;
    int m_pongDelayMs;
    int m_pings = 0;
};

} // namespace quorvane::testkit
