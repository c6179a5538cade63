// A scriptable HTTP/1.1 service on 127.0.0.1 for tests of everything that talks to the
// service backend: per path it answers with a chosen status, body, headers and delay (or
// drops the connection), and it records every request with its headers. A connection is kept
// open for the client's next request, as a real service keeps it, unless the client asks to
// close it (or speaks HTTP/1.0 without asking to keep it); the requests of one connection are
// answered one after another, in the order they came.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

#include "Deadlines.h"

class QThreadPool;
class QTcpServer;
class QTcpSocket;

namespace quorvane::testkit {

struct HttpReply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;             // wait this long before answering
    bool dropConnection = false; // close the socket without an answer
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The body read from this file as it is sent, in slices, so a test can serve a body larger
    // than it wants to hold in memory (a sparse file of a few hundred megabytes).
    QString bodyFile;
    // With a body file: stop sending after this many body bytes and keep the connection open
    // (a download that stalls); negative sends everything.
    qint64 stallAfterBytes = -1;
    // A body made as it is sent, never held whole: `body` first, then `pattern` again and again
    // for `generatedBytes` bytes (negative: without end), then `suffix`. Without `announceLength`
    // no Content-Length is sent (the end is the close). As fast as the client takes it or, with
    // `trickleMs` above 0, one slice of `sliceBytes` every trickleMs.
    QByteArray pattern;
    qint64 generatedBytes = 0;
    QByteArray suffix;
    bool announceLength = false;
    int trickleMs = 0;
    qint64 sliceBytes = 64 * 1024;
    // Set, the answer is this function's, run on a worker thread of the service's own and sent
    // when it is done (then after delayMs): an answer that takes long to make (a stand-in's
    // years of minutes) holds up neither the other answers nor the thread the test runs on. It
    // must touch nothing that thread changes meanwhile.
    std::function<HttpReply()> computed;

    static HttpReply json(const QByteArray& body, int status = 200) {
        HttpReply r;
        r.status = status;
        r.body = body;
        return r;
    }
    static HttpReply generated(const QByteArray& prefix, const QByteArray& pattern, qint64 bytes,
                               const QByteArray& suffix = {}) {
        HttpReply r;
        r.body = prefix;
        r.pattern = pattern;
        r.generatedBytes = bytes;
        r.suffix = suffix;
        return r;
    }
    static HttpReply withStatus(int status) {
        HttpReply r;
        r.status = status;
        return r;
    }
};

struct HttpRequestRecord {
    QByteArray method;
    QString target;                        // path with query, as sent
    QString path;                          // path alone
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    qint64 atMs = 0; // since the service started

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QString queryItem(const QString& name) const;
};

class HttpService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequestRecord&)>;

    explicit HttpService(QObject* parent = nullptr);
    ~HttpService() override;

    // Listens on 127.0.0.1 at the given port (0 picks a free one).
    bool start(quint16 port = 0);
    // Serves HTTPS with this certificate and key (PEM) instead of plain HTTP; call before
    // start(). Clients must trust the certificate's CA (see TestCertificates.h).
    void setTls(const QByteArray& certPem, const QByteArray& keyPem);
    bool isTls() const { return !m_tlsCert.isEmpty(); }
    // Stops listening and closes open connections; later connections are refused.
    void stop();
    bool isListening() const;
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" ("https://" with TLS), without a trailing slash.
    QString baseUrl() const;

    // Scripts the answers for a path. A key with "?" matches the full target exactly;
    // otherwise it matches the path whatever the query. Queued replies are served in
    // order and the last one repeats.
    void setReply(const QString& key, const HttpReply& reply);
    void queueReplies(const QString& key, const QList<HttpReply>& replies);
    void setHandler(const QString& key, Handler handler);
    void setDefaultReply(const HttpReply& reply) { m_default = reply; }
    // Answers every path that has no script of its own (replaces the default reply).
    void setDefaultHandler(Handler handler) { m_defaultHandler = std::move(handler); }
    // A long-running service turns this off so that its memory stays flat.
    void setRecording(bool on) { m_recording = on; }

    QList<HttpRequestRecord> requests() const { return m_requests; }
    QList<HttpRequestRecord> requestsFor(const QString& path) const;
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until at least n requests have arrived or the time is up.
    bool waitForRequests(int n, int timeoutMs = kMustHappenMs);
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // Body bytes of generated replies written so far, all connections together: a client that
    // hung up early leaves this far below what it was offered.
    qint64 generatedBytesSent() const { return m_generatedSent.load(); }
    // The connections accepted since the service started (read from any thread).
    int connectionsAccepted() const { return m_connectionsAccepted.load(); }

signals:
    void requestReceived(const quorvane::testkit::HttpRequestRecord& request);

private:
    struct Script {
        QList<HttpReply> queue;
        Handler handler;
    };
    // What a connection has read and not yet answered.
    struct Connection {
        QByteArray buffer;
        bool answering = false; // a request of it is being answered; the next waits its turn
        bool closeAfter = false; // the request being answered asked to close the connection
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    // Takes the next whole request of the connection and answers it, unless one is being
    // answered.
    void takeNext(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequestRecord& request);
    void sendGenerated(QTcpSocket* socket, const HttpReply& reply, QByteArray head);
    void send(QTcpSocket* socket, const HttpReply& reply);
    // A whole answer has been written: the connection closes, or takes its next request.
    void answered(QTcpSocket* socket, bool close);
    HttpReply replyFor(const HttpRequestRecord& request);

    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    QHash<QString, Script> m_scripts;
    HttpReply m_default = HttpReply::withStatus(404);
    Handler m_defaultHandler;
    bool m_recording = true;
    QList<HttpRequestRecord> m_requests;
    QHash<QTcpSocket*, Connection> m_connections;
    std::atomic<int> m_connectionsAccepted{0};
    QElapsedTimer m_clock;
    QByteArray m_tlsCert;
    QByteArray m_tlsKey;
    std::atomic<qint64> m_generatedSent{0};
    QThreadPool* m_workers = nullptr; // made for the first computed answer
};

} // namespace quorvane::testkit
