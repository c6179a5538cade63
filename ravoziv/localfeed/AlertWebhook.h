// Posts every fired alert, with the order flow the terminal itself recorded for the symbol, as
// one "alert.fired" JSON document to a receiver the trader runs on this machine. Loopback and
// plain http only, no proxy, no redirect, no credentials; a queue of 32 with the oldest dropped,
// one post open at a time (so a receiver meets them in firing order), 2 s each, never retried.
// The receiver's answer is its status: the post ends as soon as the status is in, whatever the
// body then does, and the next alert goes at once.
// GUI thread; nothing here blocks it.
#pragma once

#include "levels/alerts/AlertEntry.h"
#include "core/LocaleText.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QString>

#include <cstdint>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvane {

class LocalMarketCache;
struct ReplyEnd;

class AlertWebhook : public QObject {
    Q_OBJECT
public:
    static constexpr int kQueueBound = 32;
    // Two posts open at once reach a receiver side by side, and one that takes them on threads
    // of its own may act on the later alert first.
    static constexpr int kMaxInFlight = 1;
    static constexpr int kPostTimeoutMs = 2000;
    static constexpr int kBookStaleAfterMs = 5000;

    static AlertWebhook& instance();

    static bool prefEnabled();
    static void setPrefEnabled(bool on);
    static QString prefUrl();
    static void setPrefUrl(const QString& url);
    // Whether the url is one the webhook posts to; else the reason in English into `error` (the
    // local data server's readers take it as it stands) and as the trader reads it into `shown`.
    static bool validateWebhookUrl(const QString& url, QString* error, LocaleText* shown = nullptr);
    static void pushBounded(QQueue<QByteArray>* queue, const QByteArray& body, int bound, uint64_t* dropped);
    static QJsonObject buildPayload(const AlertEntry& entry, double firedPrice, int64_t firedAtMs,
                                    const LocalMarketCache* cache);

    void postAlertFired(const AlertEntry& entry, double firedPrice);
    void applyPreferences();
    void shutdown();

    int queuedCount() const { return int(m_queue.size()); }
    int inFlightCount() const { return int(m_inFlight.size()); }
    uint64_t sentCount() const { return m_sent; }
    uint64_t failedCount() const { return m_failed; }
    uint64_t droppedCount() const { return m_dropped; }
    // The latest delivery problem in English, for the local data server's readers.
    QString lastError() const { return m_lastError; }
    // The same in the desk's language, for the trader's notice.
    QString lastErrorShown() const { return m_lastErrorShown.text(); }

signals:
    void statusChanged();

private:
    AlertWebhook() = default;
    void pump();
    void dispatch(const QByteArray& body, const QString& url);
    void onReplyEnded(const ReplyEnd& end);
    // The problem from an English sentence with at most one figure or name in it.
    void setLastError(const char* sentence, const QString& arg = QString());
    void setLastError(const QString& english, const LocaleText& shown);
    void clearLastError();

    QNetworkAccessManager* m_nam = nullptr;
    QQueue<QByteArray> m_queue;
    QSet<QNetworkReply*> m_inFlight;
    bool m_pumpScheduled = false;
    uint64_t m_sent = 0;
    uint64_t m_failed = 0;
    uint64_t m_dropped = 0;
    QString m_lastError;
    LocaleText m_lastErrorShown;
};

} // namespace quorvane
