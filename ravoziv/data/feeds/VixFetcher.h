// Keeps the volatility index current: polls a public chart endpoint every 30 s, falls back to
// a public quote CSV when that fails or has no price, and hands each reading to the engine as
// two daily bars under "VIX". No credential is involved; while the service backend is a
// loopback one (the local stand-in), that service answers in place of both public hosts.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QNetworkAccessManager;
class QTimer;

namespace quorvane {

class EngineHandle;
struct ReplyEnd;

class VixFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 30000;
    static constexpr int kTransferTimeoutMs = 9000;

    // Settings keys of the two source addresses (scheme and host, no path), so a deployment
    // or a test can point them elsewhere; unset, the defaults follow defaultFeedHost.
    static const char* const kPrimaryHostKey;
    static const char* const kFallbackHostKey;
    static QString defaultPrimaryHost();
    static QString defaultFallbackHost();

    // The engine may be null: readings are then only announced.
    VixFetcher(EngineHandle* engine, QObject* parent = nullptr);

    void start();
    void ingest(double price, double previousClose);

    void fetchYahoo();
    void fetchStooq();

    QTimer* pollTimer() const { return m_pollTimer; }
    double lastPrevClose() const { return m_lastPrevClose; }
    // Seconds since the epoch for the bars; the wall clock unless set.
    void setClock(std::function<int64_t()> clockSec) { m_clockSec = std::move(clockSec); }

    // The previous close a primary chart document gives, or 0 when it gives none; the price
    // through *price. Pure, for tests.
    static double primaryReading(const QByteArray& body, double* price);
    // The close of the first data row of the fallback CSV, or 0 when unusable.
    static double fallbackPrice(const QByteArray& body);

signals:
    void updated(double price, double previousClose);

private:
    // Each reading was taken on the reply reader's pool.
    void onYahooReading(const ReplyEnd& end, double price, double previousClose);
    void onStooqReading(const ReplyEnd& end, double price);
    int64_t nowSec() const;

    EngineHandle* m_engine;
    QNetworkAccessManager* m_manager;
    QTimer* m_pollTimer;
    double m_lastPrevClose = 0.0;
    std::function<int64_t()> m_clockSec;
};

} // namespace quorvane
