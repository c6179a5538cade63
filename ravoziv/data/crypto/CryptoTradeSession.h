// The account connection to one crypto trading venue over its private REST interface: reads
// the venue clock where needed, polls balance and positions every 5 s, reports "Connecting…",
// "Live" and "Reconnecting…" and each failure in the venue's words. It also builds (but never
// sends) order requests for the order self-check. Runs on the thread that owns it.
#pragma once

#include "data/crypto/CryptoSecret.h"
#include "data/crypto/CryptoSigner.h"
#include "market/SteadyClock.h"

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
    // Why `connectVenue` would refuse this venue and network without sending anything, or empty.
    static QString connectRefusal(CryptoVenue venue, bool testnet);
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
    // Steady-clock ms until which the venue asked for no request (0 when it asked for none).
    qint64 pausedUntilMs() const { return m_pausedUntilMs; }
    const QList<QString>& symbols() const { return m_symbols; }
    const CryptoSecret& secretForTests() const { return m_secret; }

    // Seams for tests: the local clock, the transfer time-out and the poll interval.
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }
    // The steady clock (ms) a venue's pause is kept on; the machine's own unless set.
    void setSteadyClock(std::function<qint64()> nowMs) { m_steadyNow.set(std::move(nowMs)); }
    void setTransferTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setPollIntervalMs(int ms) { m_pollMs = ms; }

    static constexpr int kTransferTimeoutMs = 10000;
    static constexpr int kPollMs = 5000;
    // A rate limit that names no wait pauses the polls this long, doubled on each one in a
    // row up to the longest.
    static constexpr qint64 kFirstLimitPauseMs = 30000;
    static constexpr qint64 kLongestLimitPauseMs = 600000;

signals:
    void statusChanged(const QString& state);
    void errorOccurred(const QString& reason);
    void orderUpdate(const QJsonObject& row);
    void positionUpdate(const QJsonObject& row);
    void walletUpdate(const QJsonObject& row);

private:
    // Reads the venue's server time unsigned and sets the clock offset from it; `then` runs
    // when the reply is in, whatever it said.
    void readVenueClock(std::function<void()> then);
    void pollOnce();
    // A rate limit or a refused time in a failed reply: the pause, or a new read of the clock.
    // Returns what the trader is told besides the venue's own text.
    // sameConnect: the reply answers a request of the connect now in force.
    QString onTrouble(int httpStatus, const QByteArray& retryAfter, const QJsonObject& reply, bool sameConnect);
    void onBalanceDone(const QJsonObject& reply, bool ok);
    // The text is logged as given; the trader sees `shown` when there is one (the same text in
    // the desk's language).
    void reportError(const QString& text, const QString& shown = {});
    QString masked(QString text) const;
    QNetworkAccessManager* network();
    qint64 nowMs() const;
    qint64 steadyNowMs() const;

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
    // The nonce kept in the settings: a mark ahead of every nonce sent, moved on only when one
    // reaches it, so a venue whose nonce must rise across a restart costs a settings write every
    // few minutes rather than one a request.
    qint64 m_nonceMark = 0;
    qint64 m_pausedUntilMs = 0;
    qint64 m_limitPauseMs = 0; // the last pause a rate limit without a named wait took
    bool m_clockReadOut = false;
    // The venue refused the API key: no poll sends anything until the next connect.
    bool m_keyRefused = false;
    // A poll does not send a request whose last one is still out: a slow venue is not asked
    // twice as often as it answers. Counted per connect, so a reply of an earlier one cannot
    // clear the flag of the current one.
    quint64 m_connectRound = 0;
    bool m_balanceOut = false;
    bool m_positionsOut = false;
    std::function<qint64()> m_now;
    SteadyClockSeam m_steadyNow;
    int m_timeoutMs = kTransferTimeoutMs;
    int m_pollMs = kPollMs;
};

} // namespace quorvane
