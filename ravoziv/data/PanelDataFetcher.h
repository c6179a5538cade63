// One data panel's way to its JSON on the service backend: GETs a service path with the
// bearer token, keeps only the answer to the latest request, retries transient and
// authentication failures, and can answer from (or record) fixture files on disk.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvane {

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

    void setRetryPolicy(const RetryPolicy& policy) { m_policy = policy; }
    const RetryPolicy& retryPolicy() const { return m_policy; }

    // The requests of this fetcher still on the network (the access manager is shared, so its
    // children are every fetcher's).
    QList<QNetworkReply*> runningReplies() const;

    int lastHttpStatus() const { return m_lastHttpStatus; }
    QByteArray lastErrorBody() const { return m_lastErrorBody; }
    int timeoutMs() const { return m_timeoutMs; }
    uint64_t generation() const { return m_generation; }

    // Clears the connection cache and aborts every running reply; afterwards no request
    // is re-sent. Connected to the application's aboutToQuit.
    void shutdown();

signals:
    void fetched(const QByteArray& bytes);
    void failed(const QString& reason);

private slots:
    void onReplyFinished();

private:
    void watchBodySize(QNetworkReply* reply);
    void refuseTooLarge(QNetworkReply* reply);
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
    uint64_t m_generation = 0;
    RetryPolicy m_policy;
    bool m_shuttingDown = false;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
    // The body taken over so far, per running reply.
    QHash<QNetworkReply*, QByteArray> m_bodies;
};

} // namespace quorvane
