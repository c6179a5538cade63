// The window's broker and venue sessions: at most one of each kind, made the first time the
// trader asks to connect it, wired to the connection row's LEDs, the message line, the feed
// call-outs, the ladders (depth) and the snapshot store (chains). The request handlers read
// every credential from the keychain, never from a file or a setting. The window's side of
// each consumer is a hook, so the sessions reach no panel group directly.
#pragma once

#include <QHash>
#include <QSet>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "trading/sessions/FeedStateMemory.h"
#include "trading/sessions/IbkrSession.h"

namespace quorvane {

class AlpacaSession;
class CryptoDepthSession;
class CryptoTradeSession;
class EventDispatcher;
class IronbeamSession;
class ShellHost;
class MtBridgeSession;
class OandaSession;
class TastytradeSession;

class BrokerSessions : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& key, const QString& label, const QString& state)> led;
        std::function<void(const QString& text, int ms)> message;
        // Hands a broker book to the ladders showing that instrument; how many took it.
        std::function<int(const QString& symbol, const QJsonObject& book)> depth;
        // The session that delivered the symbol's books lost its stream: the ladders showing it
        // mark its last book as old; how many did.
        std::function<int(const QString& symbol)> depthDown;
        std::function<void(const QString& underlying, const QByteArray& chain)> chain;
        // A feed call-out: 0 connected, 1 dropped, 2 reconnected.
        std::function<void(const QString& label, int callOut)> announce;
        // The options chain window's symbol, empty when there is none.
        std::function<QString()> optionsSymbol;
    };

    BrokerSessions(EventDispatcher* dispatcher, Hooks hooks, QObject* parent);

    IronbeamSession* ensureIronbeamSession();
    IbkrSession* ensureIbkrSession(const IbkrSessionConfig& config);
    TastytradeSession* ensureTastytradeSession(const QString& login, const QString& password);
    MtBridgeSession* ensureMtBridgeSession();
    OandaSession* ensureOandaSession();
    AlpacaSession* ensureAlpacaSession();
    void squawkFeedState(const QString& key, const QString& label, const QString& state);
    const FeedStateMemory& feedMemory() const { return feeds_; }

    // The connections window's requests. False (with a message) when a needed keychain entry
    // is missing, in which case no session is made.
    bool requestIronbeam(const QString& userName, bool demo, const QStringList& symbols);
    // The gateway is reached off the GUI thread: true while that is under way (or when it is
    // done). Each request ends in one ibkrConnectFinished, a refused one before this returns.
    bool requestIbkr(const QString& accountId, const QString& gatewayUrl, const QString& symbol, qint64 conid,
                     const QString& exchange);
    // Gives up the IBKR connect under way; false when there is none.
    bool cancelIbkrConnect();
    // Signs in off the GUI thread: true while that is under way; the chain follows once it is in.
    bool requestTastytrade(const QString& login, const QString& underlying);
    bool requestMtBridge(quint16 port, const QString& token, const QStringList& symbols);
    bool requestOanda(const QString& accountId, bool practice, const QStringList& symbols);
    bool requestAlpaca(bool paper, const QStringList& symbols);

    // The public depth of one crypto venue (its number in the venue table) and the trader's own
    // venue account, whose secret and passphrase are read from the keychain.
    bool requestCryptoData(int venue, const QStringList& symbols);
    bool requestCryptoTrade(const QString& venueKey, const QString& apiKey, bool testnet, const QStringList& symbols);
    IbkrSession* ibkrSession() const { return ibkr_; }
    TastytradeSession* tastytradeSession() const;
    // Drops the IBKR subscriptions and the connection; false when there is no session.
    bool disconnectIbkr();
    static QString defaultIbkrGateway() { return QStringLiteral("https://127.0.0.1:5000/v1/api"); }

signals:
    // The end of an IBKR request: connected and subscribed, or why not (`error`); `cancelled`
    // when the trader gave it up.
    void ibkrConnectFinished(bool ok, const QString& error, bool cancelled);

private:
    // Ends the held IBKR session (its client, its books) before another takes its place.
    void dropIbkrSession();
    // Ends the held tastytrade session before another takes its place.
    void dropTastytradeSession();
    // The IBKR request once its client is there: the depth and chain subscriptions.
    bool subscribeIbkr();
    void endIbkrRequest(bool ok, bool cancelled = false);
    // The tastytrade request once it is signed in: the chain it asked for.
    bool subscribeTastytrade();
    void announceStart(const QString& key, const QString& label, const QString& state);
    void onState(const QString& key, const QString& label, const char* format, const QString& state);
    void onError(const QString& key, const QString& label, const char* format, const QString& error);
    // The feed's light and call-outs as offline.
    void showOffline(const QString& key, const QString& label);
    // The state of a feed whose books flow only while it says `streaming`: any other state
    // leaves its last books standing, so they are marked old.
    void onDepthFeedState(const QString& key, const QString& label, const char* format, const char* streaming,
                          const QString& state);
    void onIbkrError(const QString& error);
    // A book from the session of feed `key`: remembered under that feed, handed to the ladders.
    void onDepth(const QString& key, const QString& symbol, const QJsonObject& book);
    // The stream of feed `key` is gone (dropped, reconnecting, replaced): every symbol it handed
    // a book stands still, so its ladders mark that book old until the feed's next one. A
    // `replaced` stream also forgets those symbols; a dropped one brings them back itself.
    void depthDown(const QString& key, bool replaced = false);
    void onChain(const QString& underlying, const QByteArray& bytes);
    void say(const QString& text, int ms) const;
    static QString secret(const QString& key);

    QPointer<EventDispatcher> dispatcher_;
    Hooks hooks_;
    FeedStateMemory feeds_;
    QPointer<IronbeamSession> ironbeam_;
    QPointer<IbkrSession> ibkr_;
    QPointer<TastytradeSession> tastytrade_;
    QPointer<MtBridgeSession> mt_;
    QPointer<OandaSession> oanda_;
    QPointer<AlpacaSession> alpaca_;
    QPointer<CryptoDepthSession> cryptoDepth_;
    // Per feed key, every symbol its session has handed a book to the ladders.
    QHash<QString, QSet<QString>> bookSymbols_;
    // What the IBKR request under way subscribes once its client is there.
    struct IbkrWanted {
        QString symbol;
        qint64 conid = 0;
        QString exchange;
    } ibkrWanted_;
    bool ibkrCancelled_ = false;
    QString tastyUnderlying_;
    QPointer<CryptoTradeSession> cryptoTrade_;
};

// The window's sessions (a child named "brokerSessions"), made on first use and wired to the
// connection row, the status bar, the ladders by name and the snapshot store.
BrokerSessions& ensureBrokerSessions(ShellHost& window);
// The window's sessions when something already made them, else null; never makes them.
BrokerSessions* findBrokerSessions(ShellHost& window);

// The symbol the window's options chain shows (empty without one), which a session connected
// without an underlying of its own subscribes. The chain lives on another floor: the entry
// fills this.
using BrokerChainSymbolSource = std::function<QString(ShellHost& window)>;
BrokerChainSymbolSource& brokerChainSymbolSource();

} // namespace quorvane
