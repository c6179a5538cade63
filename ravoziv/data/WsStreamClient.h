// The one WebSocket connection to the stream gateway: subscriptions with reference counts,
// re-subscription after reconnects, keep-alive, stall detection, back-off and token rotation.
// Lives on the "ws-stream" thread and produces into TickCoalescer and TradeBus.
#pragma once

#include <QByteArray>
#include <QAnyStringView>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "data/DepthBook.h"
#include "data/GatewayFrame.h"
#include "data/TradeBus.h"
#include "market/SteadyClock.h"

class QJsonObject;
class QTimer;

namespace quorvane {

class GatewayFrameReader;
class StreamSocket;
class TickCoalescer;

class WsStreamClient : public QObject {
    Q_OBJECT
public:
    using FrameClass = GatewayFrameClass;

    // Every period the client keeps; the defaults are the production values. Tests shrink
    // them so a whole reconnect or stall cycle runs in well under a second.
    struct Timings {
        int pingMs = 25000;  // text ping frame
        int wsPingMs = 1000; // WebSocket ping control frame (0 disables)
        int staleCheckMs = 5000;
        int reconnectInitialMs = 1000;
        int reconnectMaxMs = 30000;
        int tradeQuietMs = 6000; // dataFlowing(false) after this long without prints
        int pongFreshMs = 15000;
        int silentMs = 15000;      // no frame for this long without fresh pongs is stale
        int hardSilentMs = 600000; // no frame for this long is stale regardless of pongs
        int depthQuietMs = 30000;
        int recoverCooldownMs = 30000;
        int openTimeoutMs = 10000; // an attempt not open by then fails and backs off
    };

    static constexpr int kMaxAuthRecover = 4;

    explicit WsStreamClient(TickCoalescer* coalescer, QObject* parent = nullptr);
    ~WsStreamClient() override;

    void setTradeBus(TradeBus* bus) { m_tradeBus = bus; }
    // Timer periods take effect at start; thresholds and the back-off apply at once.
    void setTimings(const Timings& timings);
    const Timings& timings() const { return m_timings; }
    // Wall clock in ms since the epoch; tests pin it to reach market-hours branches.
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    // The clock every wait is measured on (ms, never set back: the machine's own steady clock by
    // default). The wall clock stamps frames and tells market hours only: set back an hour, it
    // would hold a dead feed live for that hour; set forward, it would end a live one.
    void setSteadyClock(std::function<int64_t()> clock) { m_steady.set(std::move(clock)); }

    static QString gatewayBaseUrl();
    QUrl connectUrl() const;

    static FrameClass classifyServerFrame(const QJsonObject& frame);
    static bool shouldRecover(int64_t nowMs, int64_t lastAttemptMs, int64_t cooldownMs, int attempts, int maximum);
    static QString jwtSubClaim(const QString& token);
    static QString stableJwtClaims(const QString& token);
    static bool cmeSessionClosed(int64_t epochMs);
    // A bearer token may go to wss:// anywhere and to plain ws:// only on this machine.
    static bool tokenMayTravel(const QUrl& url);

    bool isConnected() const { return m_connected; }
    bool isFlowing() const { return m_flowing; }
    int nextReconnectDelayMs() const { return m_reconnectDelayMs; }
    // Trade prints and depth levels refused for a size that is negative, not finite or
    // too large to convert. Readable from any thread.
    uint64_t rejectedSizes() const { return m_rejectedSizes.load(std::memory_order_relaxed); }

    // Frames are read by the fast reader, which hands what it cannot vouch for to the
    // QJsonDocument reader. Tests switch to the QJsonDocument reader alone to hold the two
    // to the same results; referenceReads counts the frames the QJsonDocument reader read.
    void setReferenceReaderOnly(bool on) { m_referenceOnly = on; }
    uint64_t referenceReads() const { return m_referenceReads; }

public slots:
    void start();
    void stop();
    void subscribeSymbol(const QString& symbol);
    void unsubscribeSymbol(const QString& symbol);
    void setDepthSymbol(const QString& symbol);
    void subscribeDepth(const QString& symbol);
    void unsubscribeDepth(const QString& symbol);
    void acquireTradeRef(const QString& symbol);
    void releaseTradeRef(const QString& symbol);
    void setAuthToken(const QString& token);
    void onTextMessage(const QString& text);
    // The same, for a text message as the socket received it (valid UTF-8).
    void onTextFrame(const QByteArray& utf8);

signals:
    void connectionStateChanged(bool connected);
    // A connection attempt failed before the stream was open (refused, timed out, closed before
    // the upgrade): a gateway down from the start never emits the loss above.
    void connectFailed();
    void dataFlowing(bool flowing);
    void staleDetected();
    void depthReceived(const QString& symbol, const QJsonObject& data);
    void depthBookReceived(const QString& symbol, const quorvane::DepthBookPtr& book);
    void tradeReceived(const QString& symbol, double price, double size, bool buy);
    void rttMeasured(double ms);
    void authRejected();
    void roleChanged();
    void sessionExpired();

private slots:
    void onConnected();
    void onDisconnected();
    void onPong(quint64 elapsedMs, const QByteArray& payload);
    void onPingTick();
    void onWsPingTick();
    void onStaleCheck();
    void doReconnect();

private:
    int64_t nowMs() const;
    int64_t steadyNowMs() const;
    // Stamps a frame as it arrives: m_lastRecvMs on the wall clock, m_lastRecvSteadyMs on the
    // steady one.
    void noteFrameArrival();
    QString effectiveToken() const;
    void sendFrame(const QJsonObject& frame);
    void sendChannel(const char* type, const QString& channel);
    void acquireDepthRef(const QString& symbol);
    void releaseDepthRef(const QString& symbol);
    void maybeRecoverAuth(bool sessionExpiredEvent);
    void closeSocket();
    // The frame just read into m_frame; `text` is what it was read from.
    void handleFrame(QAnyStringView text);
    void handleDepth(GatewayFrame& frame, QAnyStringView text);
    void handleUser(const GatewayFrame& frame);
    // An error frame that is no expired session: a channel refused, too many of them, a bad
    // request. Said in the log, once per connection for each message.
    void noteRefusal(QAnyStringView text);
    // A frame the stream cannot use, ignored: each kind said in the log once a connection, as a
    // gateway gone wrong sends many.
    enum class Unusable : uint8_t { NotAnObject = 1, TradeWithoutPrint = 2 };
    void noteUnusable(Unusable kind);
    void handleTrade(const GatewayFrame& frame);

    // A symbol read from frames, kept as the text every signal carries and as the tag the
    // trade bus stores, so that a symbol seen again costs no conversion.
    struct InternedSymbol {
        QString text;
        TradeBus::SymbolTag tag;
        bool belowZero = false; // whether the market prints below zero, asked once per symbol
    };
    const InternedSymbol& internSymbol(std::string_view utf8);

    TickCoalescer* m_coalescer;
    TradeBus* m_tradeBus = nullptr;
    StreamSocket* m_socket = nullptr;
    QTimer* m_pingTimer = nullptr;
    QTimer* m_wsPingTimer = nullptr;
    QTimer* m_staleTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    Timings m_timings;
    std::function<int64_t()> m_clock;
    SteadyClockSeam m_steady;

    QStringList m_symbols;
    QString m_depthSymbol;
    QMap<QString, int> m_depthRefs;
    QMap<QString, int> m_tradeRefs;
    QString m_authToken;

    // The last frame on the wall clock (its prints' arrival stamp). Every other time below is on
    // the steady clock, 0 until the first.
    int64_t m_lastRecvMs = 0;
    int64_t m_lastRecvSteadyMs = 0;
    // The two clocks as last read for a frame, the time-stamp counter read just before them, and
    // whether a reading may stand for the frames right after it (see noteFrameArrival).
    int64_t m_arrivalMs = 0;
    int64_t m_arrivalSteadyMs = 0;
    uint64_t m_arrivalTicks = 0;
    bool m_reuseArrival = false;
    int64_t m_lastPongMs = 0;
    int64_t m_pingSentMs = 0; // the WebSocket ping waiting for its pong, 0 when none
    int64_t m_lastTradeMs = 0;
    int64_t m_lastDepthMs = 0;
    bool m_connected = false;
    bool m_flowing = false;
    bool m_depthFlowLogged = false;
    bool m_depthQuietLogged = false;
    bool m_stopped = false;
    mutable bool m_tokenWithheldLogged = false;
    int32_t m_reconnectDelayMs = 1000;
    // The back-off a connection started from, when it connected, and whether it carried market
    // data: one the gateway ends at once, before any data and well within the longest delay,
    // does not count as a success, so the next attempt waits as the failed ones do.
    int32_t m_delayBeforeConnect = 1000;
    int64_t m_connectedAtMs = 0;
    bool m_connectionCarriedData = false;
    // The gateway's refusals said on this connection, each once (a refused channel is asked
    // again at every connect, and a gateway may answer each frame the same).
    QStringList m_refusalsSaid;
    uint8_t m_unusableSaid = 0; // the Unusable kinds said on this connection

    int32_t m_recoverAttempts = 0;
    int64_t m_lastRecoverMs = 0; // 0: no recovery yet
    bool m_authRecoveryPending = false;
    bool m_sessionExpiredSeen = false;

    std::atomic<uint64_t> m_rejectedSizes{0};

    std::unique_ptr<GatewayFrameReader> m_reader;
    GatewayFrame m_frame;
    bool m_referenceOnly = false;
    uint64_t m_referenceReads = 0;
    QHash<QByteArray, InternedSymbol> m_symbolCache;
    const InternedSymbol* m_lastSymbol = nullptr;
    QByteArray m_lastSymbolKey;
};

} // namespace quorvane
