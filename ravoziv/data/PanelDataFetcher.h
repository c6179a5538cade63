// One data panel's way to its JSON on the service backend: GETs a service path with the
// bearer token, keeps only the answer to the latest request, retries transient and
// authentication failures, and can answer from (or record) fixture files on disk.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
struct QJsonParseError;

namespace quorvane {

struct ReplyEnd;

// Fixture file name for a service path: "/api/panels/cot?range=1y" -> "panels_cot_range_1y.json".
QString fixtureNameFor(const QString& path);

class PanelDataFetcher : public QObject {
    Q_OBJECT
public:
    // When the fetcher waits before re-sending. Defaults are the product's; tests shorten them.
    struct RetryPolicy {
        int transientBaseMs = 900; // first transient retry
        int transientStepMs = 450; // added per earlier retry
        int maxTransientRetries = 3;
        int authDelayMs = 3200; // the one retry after 401/403
        int timeoutCapMs = 0;   // above 0: no request waits longer than this (tests)
        int transientDelayMs(int attempt) const { return transientBaseMs + transientStepMs * attempt; }
    };

    explicit PanelDataFetcher(QObject* parent = nullptr);
    ~PanelDataFetcher() override;

    void fetch(const QString& path, int timeoutMs = 9000);
    // Gives up the current request without a new one: its reply and every retry scheduled for
    // it are dropped, and nothing is emitted for it. A panel whose subject changed while it
    // was hidden calls this, so the old subject's answer never lands under the new one.
    void abandon();

    static QString backendBaseUrl();

    // The largest reply body a panel takes. A body that says or turns out to be larger is
    // refused while it streams (the fetcher never holds more than this of it) and the panel
    // hears `failed` with tooLargeText(): a runaway or hostile answer neither grows memory
    // without bound nor freezes the window while the panel parses it.
    static constexpr qint64 kDefaultMaxBodyBytes = qint64(8) << 20;
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes > 0 ? bytes : kDefaultMaxBodyBytes; }
    qint64 maxBodyBytes() const { return m_maxBodyBytes; }
    // The reason a refused body is failed with ("reply too large (over 8 MB)").
    static QString tooLargeText(qint64 maxBodyBytes);
    // Whether a failure reason is that refusal: a panel says so rather than "couldn't reach".
    static bool isTooLargeText(const QString& reason);

    // A body at least this large is read as JSON on the workspace build pool before `fetched`
    // delivers it: the panel's slot then takes the document read there (replyDocument) and the
    // window keeps its frames while a reply of megabytes is parsed.
    static constexpr qsizetype kPoolParseBytes = 256 * 1024;
    // The body as JSON: while `fetched` delivers a body read on the pool, the document read
    // there; otherwise the body parsed now. Every panel reads its reply through this.
    static QJsonDocument replyDocument(const QByteArray& body, QJsonParseError* error = nullptr);
    // The document read on the pool for the body `fetched` is delivering now; nothing for any
    // other body (a small one, one the panel copied and reads later, outside the delivery).
    static std::optional<QJsonDocument> deliveredDocument(const QByteArray& body, QJsonParseError* error = nullptr);
    // Whether a large body is being read on the pool: the panel hears it when that is done,
    // unless a later fetch, abandon or shutdown comes first, which drops it.
    bool readingReply() const { return m_readingJob != 0; }

    void setRetryPolicy(const RetryPolicy& policy) { m_policy = policy; }
    const RetryPolicy& retryPolicy() const { return m_policy; }

    // The requests of this fetcher still on the network (the access manager is shared, so its
    // children are every fetcher's).
    QList<QNetworkReply*> runningReplies() const;

    int lastHttpStatus() const { return m_lastHttpStatus; }
    // The last failure in a few words, for a status line that has no room for the network
    // layer's whole sentence: "HTTP 500" for an answer the service refused, "timeout",
    // "connection refused", "host not found", ...; otherwise the reason as it was emitted.
    QString lastFailureWord() const { return m_lastFailureWord; }
    QByteArray lastErrorBody() const { return m_lastErrorBody; }
    int timeoutMs() const { return m_timeoutMs; }
    uint64_t generation() const { return m_generation; }
    // Whether the service asked for fewer requests (a 429 and its Retry-After) and the pause it
    // asked for still runs: a fetch meanwhile goes out when it ends.
    bool holdingForRateLimit() const { return !m_rateLimitPause.hasExpired(); }

    // Clears the connection cache and aborts every running reply; afterwards no request
    // is re-sent. Connected to the application's aboutToQuit.
    void shutdown();

signals:
    void fetched(const QByteArray& bytes);
    void failed(const QString& reason);

private:
    void onReplyEnded(const ReplyEnd& end);
    // Emits `fetched` with the body, once it is read when it is large.
    void deliver(const QByteArray& body);
    void send(uint64_t generation);
    void scheduleRetry(int delayMs, Qt::TimerType type);

    // The thread's shared manager (sharedNetworkAccess), not the fetcher's own.
    QNetworkAccessManager* m_manager = nullptr;
    QSet<QNetworkReply*> m_running;
    QString m_currentPath;
    int m_retryCount = 0;
    int m_authRetryCount = 0;
    int m_timeoutMs = 9000;
    int m_lastHttpStatus = 0;
    QByteArray m_lastErrorBody;
    QString m_lastFailureWord;
    uint64_t m_generation = 0;
    RetryPolicy m_policy;
    bool m_shuttingDown = false;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
    // The pause the service's last 429 asked for, on the steady clock.
    QDeadlineTimer m_rateLimitPause{0};
    // The build-pool job reading the body to be delivered (0: none), and whether the fetcher
    // listens to the pool yet (only once a large body first arrives).
    quint64 m_readingJob = 0;
    bool m_listensToPool = false;
};

} // namespace quorvane
