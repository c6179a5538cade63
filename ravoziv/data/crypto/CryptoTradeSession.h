// The account connection to one crypto trading venue over its private REST interface: reads
// the venue clock where needed, polls balance and positions every 5 s, reports "Connecting…",
// "Live" and "Reconnecting…" and each failure in the venue's words. It also builds (but never
// sends) order requests for the order self-check. Runs on the thread that owns it.
#pragma once

#include "data/crypto/CryptoSecret.h"
#include "data/crypto/CryptoSigner.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QTimer;

namespace quorvane {

class CryptoTradeSession : public QObject {
    Q_OBJECT
public:
    struct PlaceOrderRequest {
        QByteArray method;
        QString path;
        QByteArray query;
        QByteArray body;
        bool ok = false;
    };
    using Completion = std::function<void(const QJsonObject& reply, bool ok)>;

    explicit CryptoTradeSession(QObject* parent = nullptr);
    ~CryptoTradeSession() override;

    void connectVenue(CryptoVenue venue, const QString& apiKey, const QByteArray& secret, const QString& passphrase,
                      bool testnet, const QList<QString>& symbols);
    void fetchBalance();
    void fetchPositions();
    bool venueError(const QJsonObject& reply, QString* message) const;
    // Signs and sends one request, once: a failed request is reported, never re-sent.
    void restSend(const QByteArray& method, const QString& path, const QByteArray& query, const QByteArray& body,
                  Completion completion);

    static PlaceOrderRequest buildPlaceOrder(CryptoVenue venue, const QJsonObject& order, const QString& clientId,
                                             const QString& clientUuid);
    static bool runOrderSelfTest(QString* out);
    // Exact shortest decimal text of a quantity or price: never rounded, never in exponent form.
    static QByteArray decimalText(double v);

    CryptoVenue venue() const { return m_venue; }
    bool isLive() const { return m_live; }
    bool usesTestnet() const { return m_testnet; }
    qint64 clockOffsetMs() const { return m_clockOffsetMs; }
    qint64 lastNonce() const { return m_lastNonce; }
    const QList<QString>& symbols() const { return m_symbols; }
    const CryptoSecret& secretForTests() const { return m_secret; }

    // Seams for tests: the local clock, the transfer time-out and the poll interval.
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    void setTransferTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setPollIntervalMs(int ms) { m_pollMs = ms; }

    static constexpr int kTransferTimeoutMs = 10000;
    static constexpr int kPollMs = 5000;

signals:
    void statusChanged(const QString& state);
    void errorOccurred(const QString& reason);
    void orderUpdate(const QJsonObject& row);
    void positionUpdate(const QJsonObject& row);
    void walletUpdate(const QJsonObject& row);

private:
    void syncBybitClock();
    void pollOnce();
    void onBalanceDone(const QJsonObject& reply, bool ok);
    void reportError(const QString& text);
    QString masked(QString text) const;
    QNetworkAccessManager* network();
    qint64 nowMs() const;

    CryptoVenue m_venue = CryptoVenue::Bybit;
    QString m_apiKey;
    CryptoSecret m_passphrase;
    CryptoSecret m_secret;
    bool m_testnet = true;
    bool m_live = false;
    qint32 m_balanceFailures = 0;
    QList<QString> m_symbols;
    QNetworkAccessManager* m_network = nullptr;
    QTimer* m_poll = nullptr;
    qint64 m_clockOffsetMs = 0;
    qint64 m_lastNonce = 0;
    std::function<qint64()> m_now;
    int m_timeoutMs = kTransferTimeoutMs;
    int m_pollMs = kPollMs;
};

} // namespace quorvane
