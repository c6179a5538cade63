// Client of the service's chart history endpoint. Builds and sends the request for a
// symbol and timeframe (time bars, bar modes, volume-profile history, older pages) and
// hands each answer to its ChartIngestWorker on the "chart-ingest" thread; charts then
// read the stored history from SnapshotStore.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <cstdint>
#include <functional>

#include "market/SteadyClock.h"

class QNetworkAccessManager;
class QThread;

namespace quorvane {

class ChartIngestWorker;
struct ReplyEnd;

class LiveChartFetcher : public QObject {
    Q_OBJECT
public:
    // The request a timeframe text maps to: query items after "symbol", and the bar mode
    // the answer must declare (empty for time bars, range bars and volume profiles).
    struct ChartQuery {
        QList<std::pair<QString, QString>> items;
        QString expectBarMode;
        bool volumeProfile = false;
    };
    static ChartQuery classifyTimeframe(const QString& symbol, const QString& timeframe);
    // Whether the service serves bars of this timeframe text: a volume profile, a bar mode
    // (range, renko, second, tick, point and figure) with its size in range, or a time bar of a
    // known token or a whole number of minutes or hours up to a day. Anything else would be sent
    // as a resolution no feed has.
    static bool servesTimeframe(const QString& timeframe);

    explicit LiveChartFetcher(QObject* parent = nullptr);
    ~LiveChartFetcher() override;

    // Held while a user is signed in: delayed payloads are then refused.
    bool expectRealtime = false;

    void fetchTpoHistory(const QString& symbol, int n, int days);
    void ingestAsync(const QString& symbol, const QString& timeframe, const QByteArray& bytes);

    // Whether a history request is still under way: asked, or its answer not yet ingested.
    bool fetchesInFlight() const { return !m_pending.isEmpty(); }
    // Whether the history held for the symbol and timeframe came from the disk cache and no
    // answer of the service has stood behind it since: what a window shows then is as old as
    // the cache, however recently `historyArrived` said it is there.
    bool holdsCachedOnly(const QString& symbol, const QString& timeframe) const {
        return m_cachedOnly.contains(pendingKey(symbol, timeframe));
    }
    ChartIngestWorker* worker() const { return m_worker; }
    QThread* ingestThread() const { return m_thread; }
    // Replaces the steady clock (ms) the auth-stale throttle measures its 30 s on (tests only):
    // on the wall clock, set back an hour, a refused session would go unsaid for that hour.
    void setClockForTest(std::function<int64_t()> nowMs) { m_nowMs.set(std::move(nowMs)); }

public slots:
    void fetchHistory(const QString& symbol, const QString& timeframe);
    void fetchHistoryPage(const QString& symbol, const QString& timeframe, qint64 before);

signals:
    void historyArrived(const QString& symbol);
    void historyFailed(const QString& symbol, const QString& reason);
    void olderHistoryDone(const QString& symbol, const QString& timeframe, int added);
    void authStale();

private slots:
    void onIngestDone(const QString& symbol, const QString& timeframe, bool ok);
    void onScreened(const QString& symbol, const QString& timeframe, int code);
    void onPageDone(const QString& symbol, const QString& timeframe, int added);

private:
    void onReplyEnded(const ReplyEnd& end);
    static QString backendBaseUrl();
    bool beginFetch(const QString& symbol, const QString& timeframe);
    static QString pendingKey(const QString& symbol, const QString& timeframe);
    static QString pagePendingKey(const QString& symbol, const QString& timeframe);
    void send(const QString& symbol, const QString& tf, const QList<std::pair<QString, QString>>& items, int timeoutMs,
              const QString& expectBarMode, qint64 pageBefore);
    void raiseAuthStale();

    QNetworkAccessManager* m_manager = nullptr;
    QThread* m_thread = nullptr;
    ChartIngestWorker* m_worker = nullptr;
    QSet<QString> m_pending;
    // Full requests whose answer the ingest refused as a history without bars, until its `done`.
    QSet<QString> m_refusedNoBars;
    // Histories seeded from the disk cache that no answer has confirmed or replaced yet.
    QSet<QString> m_cachedOnly;
    int64_t m_lastAuthStaleMs = 0;
    SteadyClockSeam m_nowMs;
};

} // namespace quorvane
