// The gamma fetch cycle: which gamma symbols the screen needs, one request at a time to the
// service's gamma document, the per-symbol cache those replies fill, the morning-capture
// fallback after an authorisation failure and the day's session path per symbol. It never
// touches a surface itself; the window's wiring hands it the surfaces' symbols and the fan-out.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "data/PanelDataFetcher.h"
#include "data/gamma/GexPayload.h"

class QTimer;

namespace quorvane {

// One decoded reply as the dealer-book alerts read it.
struct GexBookSnapshot {
    QString symbol;
    int64_t updatedMs = 0; // the service's update time, UTC; 0 when absent or unreadable
    int64_t receivedMs = 0;
    QString regime;
    double totalGex = 0;
    bool hasTotalGex = false;
    double callWall = 0, putWall = 0, flip = 0;
    double zeroDtePct = -1;
};

class GexFetchCycle : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int gexTimeoutMs = 45000;
        int fallbackTimeoutMs = 12000;
        int sessionPathTimeoutMs = 15000;
        int refreshMs = 60000;
        int sessionPathSpacingMs = 55000;
    };
    // Everything the cycle asks of the window; an unset hook is a surface that does not exist.
    struct Hooks {
        // The symbols of every open surface and armed alert (instrument symbols, unmapped).
        std::function<QStringList()> sourceSymbols;
        std::function<void()> applyToSurfaces;
        // Asks the account service for a fresh token at once.
        std::function<void()> refreshToken;
        std::function<void(const QString& gammaSymbol, const QList<RavozivGexLevel>& levels)> retireVanished;
        std::function<void(const GexBookSnapshot& snapshot)> bookReply;
        std::function<void(const QString& gammaSymbol, const QList<QPointF>& path)> sessionPathReady;
        // The charts' period levels (and, once charts take it, depth-heat history).
        std::function<void()> chartFeeds;
        std::function<void(const QString& line)> logLine; // also written to the log
        std::function<int64_t()> clock;                   // ms since the epoch
        // The steady clock the session path's spacing waits on (unset: the machine's, or a
        // test's `clock` where only that is set).
        std::function<int64_t()> steadyClock;
    };

    explicit GexFetchCycle(QObject* parent = nullptr);
    ~GexFetchCycle() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setTiming(const Timing& timing) { m_timing = timing; }
    // The retries of the three fetchers; tests shorten them.
    void setRetryPolicy(const PanelDataFetcher::RetryPolicy& policy);
    // Starts the repeating refresh timer (60 s); the first refresh is the wiring's own.
    void startRefreshTimer();
    QTimer* timer() const { return m_timer; }

    const GexCache& cache() const { return m_cache; }
    GexCache& cache() { return m_cache; }
    // The gamma status of one gamma symbol ("GEX offline", "Sign in for GEX", the morning
    // capture's age), empty when all is well: one symbol's failure never marks the others.
    QString statusFor(const QString& gammaSymbol) const { return m_status.value(gammaSymbol); }
    bool inFlight() const { return m_inFlight; }
    QString inFlightSymbol() const { return m_inFlightSymbol; }
    QStringList queue() const { return m_queue; }
    int failCount(const QString& g) const { return m_failCounts.value(g); }
    bool authRefreshAsked() const { return m_authRefreshAsked; }
    QString fallbackSymbol() const { return m_fallbackSymbol; }
    bool streamLive() const { return m_streamLive; }
    int64_t lastOkMs(const QString& g) const { return m_lastOkMs.value(g); }

    // The wanted gamma symbols of a list of instrument symbols, each once, in first-seen order.
    static QStringList wantedGammaSymbols(const QStringList& sources);
    // The morning-capture status for a capture time (invalid: the capture alone) at `nowMs`.
    static QString morningCaptureStatus(const QDateTime& capturedAt, int64_t nowMs);
    // The day's price path in a one-minute chart answer: (time in ms, close) of every bar whose
    // time and close are both above zero, in time order; empty when the answer is refused or
    // holds no such bar. Only those two members of each bar are read.
    static QList<QPointF> sessionPathOf(const QByteArray& body);

public slots:
    void fetchGex();
    void pumpGexQueue();
    void onGexFetched(const QByteArray& body);
    void onGexFailed(const QString& reason);
    void fetchFreeGexFallback(const QString& symbol);
    void onFreeGexFetched(const QByteArray& body);
    void onFreeGexFailed();
    void fetchGexSessionPath(const QString& gammaSymbol);
    // A new token: the next authorisation failure may ask for a refresh again.
    void onTokenChanged();

private:
    int64_t now() const;
    int64_t steadyNow() const;
    void log(const QString& line);
    void applySurfaces();

    Hooks m_hooks;
    Timing m_timing;
    GexCache m_cache;
    PanelDataFetcher* m_gexFetcher = nullptr;
    PanelDataFetcher* m_fallbackFetcher = nullptr;
    PanelDataFetcher::RetryPolicy m_policy;
    QTimer* m_timer = nullptr;
    QStringList m_queue;
    bool m_inFlight = false;
    QString m_inFlightSymbol;
    QHash<QString, double> m_lastFlip;
    QHash<QString, int64_t> m_lastOkMs;
    QHash<QString, int> m_failCounts;
    QHash<QString, QString> m_status;
    bool m_authRefreshAsked = false;
    QString m_fallbackSymbol;
    QHash<QString, int64_t> m_sessionPathAskedMs;
    bool m_streamLive = false;
};

} // namespace quorvane
