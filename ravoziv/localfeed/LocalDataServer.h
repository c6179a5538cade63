// The read-only loopback feed: HTTP/1.1 on 127.0.0.1 with its own bounded head reader (no
// keep-alive, 8 connections, 8192-byte and 40-line heads, a 5 s deadline for the head, 20
// requests a second), answering an index, a health document and one route per registered feed,
// each wrapped in the feed envelope. Off until switched on; runs on the GUI thread.
#pragma once

#include "localfeed/LocalFeedResult.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace quorvane {

class LocalDataServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 8;
    static constexpr int kHeadDeadlineMs = 5000;
    static constexpr int kMaxHeadBytes = 8192;
    static constexpr int kMaxHeadLines = 40;
    static constexpr int kMaxRequestLine = 2048;
    static constexpr int kRatePerSecond = 20;
    static constexpr int kMinPort = 1024;
    static constexpr int kMaxPort = 65535;
    static constexpr int kDefaultPort = 45777;

    struct Feed {
        std::function<LocalFeedResult()> producer;
        int staleAfterMs = 0;
    };

    struct ParsedRequestLine {
        bool ok = false;
        QString method;
        QString path;
        QString query;
    };

    // What the checks of a request head decided: status 0 is a request to route (method and
    // decoded path set); any other status is the refusal to answer with its reason and error.
    struct HeadVerdict {
        int status = 0;
        QByteArray reason;
        QString error;
        bool headOnly = false;
        QString method;
        QString path;
    };

    static LocalDataServer& instance();

    static bool prefEnabled();
    static int prefPort();
    static void setPrefEnabled(bool on);
    static void setPrefPort(int port);
    // Only 1024 to 65535 is bound.
    static bool portIsBindable(int port) { return port >= kMinPort && port <= kMaxPort; }

    void applyPreferences();
    void stop();
    QString baseUrl() const;
    QString statusLine() const;
    QStringList feedNames() const;
    void registerFeed(const QString& name, std::function<LocalFeedResult()> producer, int staleAfterMs);
    QJsonObject buildFeedEnvelope(const QString& name, const Feed& feed, bool* ok) const;
    // The same envelope as the compact JSON text the server answers with; a payload the feed
    // wrote as text goes in as it is, never parsed and written again.
    QByteArray buildFeedEnvelopeJson(const QString& name, const Feed& feed, bool* ok) const;
    QJsonObject buildIndex() const;
    QJsonObject buildHealth() const;

    static ParsedRequestLine parseRequestLine(const QString& line);
    static bool hostHeaderIsLoopback(const QString& host, quint16 port);
    // The line cap, the request line, the Host rule and the verb rule, in that order, on the
    // bytes before the blank line; the rate cap and the routing are the server's.
    static HeadVerdict readHead(const QByteArray& head, quint16 port);
    static bool isCredentialKey(const QString& key);
    // The read-only verb rule: GET and HEAD are served, every other method is refused.
    static bool isReadOnlyMethod(const QString& method);

    bool isListening() const { return m_server != nullptr; }
    quint16 port() const { return m_port; }
    QString lastError() const { return m_lastError; }
    uint64_t served() const { return m_served; }
    uint64_t refused() const { return m_refused; }
    int openConnections() const { return int(m_clients.size()); }
    // Tests move the clock of the rate window and the envelopes; the default is the wall clock.
    void setClock(std::function<int64_t()> nowMs) { m_clock = std::move(nowMs); }

signals:
    void statusChanged();

private:
    struct Connection {
        QByteArray head;
        bool answered = false;
    };

    LocalDataServer();
    int64_t nowMs() const;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleRequest(QTcpSocket* socket, const QByteArray& head);
    void respond(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body, bool headOnly,
                 const QByteArray& extraHeaders = {});
    void respondJson(QTcpSocket* socket, int status, const QByteArray& reason, const QJsonObject& object,
                     bool headOnly, const QByteArray& extraHeaders = {});
    // The envelope with a null "data" when the payload came as text, which is handed out.
    QJsonObject envelopeOf(const QString& name, const Feed& feed, bool* ok, QByteArray* textPayload) const;

    QTcpServer* m_server = nullptr;
    QHash<QString, Feed> m_feeds;
    QHash<QTcpSocket*, Connection> m_clients;
    quint16 m_port = 0;
    QString m_lastError;
    int64_t m_startedAtMs = 0;
    uint64_t m_served = 0;
    uint64_t m_refused = 0;
    int64_t m_rateWindowStartMs = 0;
    int m_rateWindowCount = 0;
    std::function<int64_t()> m_clock;
};

} // namespace quorvane
