// Level-2 futures depth from the trader's own Ironbeam account: sign in over REST, ask for a
// stream, open it as a WebSocket, subscribe the wanted symbols' depth and hand every depth
// entry on as a book of "bids" and "asks" under the symbol's root. It places no orders.
// The stream address carries the token, so it is never logged; the password, the API key and
// the token sit in buffers of the session's own, wiped when replaced and when it goes. A new
// connect ends the chain that was under way (its replies, its socket and its pending
// reconnect), so only one chain ever runs.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "data/crypto/CryptoSecret.h"

class QJsonDocument;
class QNetworkAccessManager;
class QTimer;
class QWebSocket;

namespace quorvane {

struct ReplyEnd;
class StreamSilence;

class IronbeamSession : public QObject {
    Q_OBJECT
public:
    explicit IronbeamSession(QObject* parent = nullptr);
    ~IronbeamSession() override;

    void connectBroker(const QString& userName, const QString& password, const QString& apiKey, bool demo);
    void subscribeDepth(const QStringList& symbols);
    static QString mapSymbol(const QString& serviceSymbol);

    bool streamConnected() const { return streamConnected_; }
    int reconnectDelayMs() const { return reconnectDelayMs_; }
    // Tests shorten the back-off; the waits stay 1, 2, 4 ... times this unit, capped at 30.
    void setBackoffUnitMsForTest(int ms) { backoffUnitMs_ = ms; }
    // Tests run the keep-alive and the silence watch on a clock this many times faster.
    void setStreamClockDivisor(int divisor) { streamClockDivisor_ = divisor > 0 ? divisor : 1; }

    // A live stream from which nothing arrives this long, not even the answers to the two pings
    // sent meanwhile, is said and connected again (the whole chain, a new token included).
    static constexpr int kSilenceMs = 60000;
    // A stream host that takes the connection and never completes the handshake is given up
    // after this long (on the stream clock), and the chain runs again with the back-off.
    static constexpr int kOpenDeadlineMs = 10000;

signals:
    void statusChanged(const QString& state);
    void marketDepthReceived(const QString& symbol, const QJsonObject& depth);
    void errorOccurred(const QString& reason);

private slots:
    void onWsConnected();
    void onWsTextMessage(const QString& message);
    void onWsDisconnected();

private:
    void signIn();
    void onAuthReply(const ReplyEnd& end, const QJsonDocument& doc, quint64 chain);
    void onStreamCreateReply(const ReplyEnd& end, const QJsonDocument& doc, quint64 chain);
    void onSubscribeReply(const ReplyEnd& end);
    void createStream();
    void doDepthSubscribe();
    void scheduleReconnect();
    void handleDepthArray(const QJsonArray& entries);
    void dropSocket();
    void stopWatching();
    QUrl restBase(QString* why) const;
    QUrl streamBase(QString* why) const;
    void failChain(const QString& reason, bool retry);
    void onStreamSilent();
    void giveUpOpening();

    QNetworkAccessManager* network_ = nullptr;
    QWebSocket* socket_ = nullptr;
    QTimer* keepAliveTimer_ = nullptr;
    QTimer* reconnectTimer_ = nullptr;
    QTimer* steadyTimer_ = nullptr; // a stream that holds this long starts the back-off again
    QTimer* openDeadline_ = nullptr;
    StreamSilence* silence_ = nullptr;
    QString userName_;
    CryptoSecret password_; // kept to sign in again on a reconnect
    CryptoSecret apiKey_;
    CryptoSecret authToken_;
    QString streamId_;
    bool demo_ = false;
    bool streamConnected_ = false;
    int reconnectDelayMs_ = 1000;
    int backoffUnitMs_ = 1000;
    int streamClockDivisor_ = 1;
    QStringList depthSymbols_;
    quint64 chain_ = 0; // the connect chain that replies must belong to
};

} // namespace quorvane
