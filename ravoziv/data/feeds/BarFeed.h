// Keeps the engine's bar registry supplied with daily history and a current quote for a
// universe of symbols, so panels that read engine bars need not fetch them. One batch of
// quotes per refresh, daily bars per symbol with at most four requests in flight, unchanged
// histories recognised byte for byte, failing symbols retried twice and then rested.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "data/AnswerPrint.h"
#include "market/SteadyClock.h"

class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;
class QUrl;

namespace quorvane {

class EngineHandle;
struct DailyBars;
struct ReplyEnd;

class BarFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 4;
    static constexpr int kTransferTimeoutMs = 9000;

    // Intervals, injectable so tests need not wait minutes.
    struct Timing {
        int refreshMs = 60000;
        int retryBaseMs = 5000; // times 3^(n-1) after the n-th failure
        int64_t coolDownMs = 300000;
    };

    BarFeed(EngineHandle* engine, QObject* parent = nullptr);

    void setUniverse(const QStringList& symbols);
    void start();
    void ensureSymbol(const QString& symbol);

    static QString backendBaseUrl();
    // Symbols that have quotes but no daily history at the service.
    static bool isQuoteOnly(const QString& symbol);

    QStringList universe() const { return m_universe; }
    QStringList queue() const { return m_queue; }
    QSet<QString> inFlight() const { return m_inFlight; }
    int failureCount(const QString& symbol) const { return m_failureCounts.value(symbol); }
    bool isCoolingDown(const QString& symbol) const;
    QTimer* refreshTimer() const { return m_refreshTimer; }

    void setTiming(const Timing& timing);
    const Timing& timing() const { return m_timing; }
    // Milliseconds since the epoch; the wall clock unless set. Quote seeds use it in seconds.
    void setClock(std::function<int64_t()> clockMs) { m_clock = std::move(clockMs); }
    // The clock a symbol's rest is measured on (ms, never set back; the machine's steady clock
    // unless set): the wall clock set back an hour would rest a failing symbol an hour longer.
    void setSteadyClock(std::function<int64_t()> clockMs) { m_steady.set(std::move(clockMs)); }

signals:
    void barsIngested(const QString& symbol, int count);
    void fetchFailed(const QString& symbol, const QString& reason);

private slots:
    void refreshTick();

private:
    // One quote of the batch, as read on the reader's pool.
    struct BatchQuote;
    static QList<BatchQuote> parseBatchQuotes(const QByteArray& body);
    void onBatchQuotes(const ReplyEnd& end, const QList<BatchQuote>& quotes);
    void onDailyBars(const QString& symbol, const ReplyEnd& end, const DailyBars& daily);
    int64_t nowMs() const;
    int64_t steadyNowMs() const;
    void prepare(QNetworkRequest& request) const;
    void sendBatchQuotes();
    void enqueue(const QString& symbol);
    void pump();
    void fetchSymbol(const QString& symbol);
    void recordFailure(const QString& symbol, const QString& reason);

    EngineHandle* m_engine;
    QNetworkAccessManager* m_manager;
    QTimer* m_refreshTimer;
    QStringList m_universe;
    QStringList m_queue;
    QSet<QString> m_inFlight;
    QHash<QString, int> m_failureCounts;
    QHash<QString, int64_t> m_coolDownUntil; // on the steady clock
    // The print of the last body ingested per symbol: an unchanged answer is not parsed again,
    // and the bodies themselves (hundreds of kilobytes each) are not kept for the comparison.
    AnswerPrinter m_printOf;
    QHash<QString, AnswerPrint> m_lastBodyPrints;
    Timing m_timing;
    std::function<int64_t()> m_clock;
    SteadyClockSeam m_steady;
};

} // namespace quorvane
