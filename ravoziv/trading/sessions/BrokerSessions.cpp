#include "trading/sessions/BrokerSessions.h"

#include "core/Logging.h"
#include "core/Translation.h"
#include "core/numtext.h"
#include "engine_bridge/EventDispatcher.h"
#include "services/keychain.h"
#include "data/crypto/CryptoDepthSession.h"
#include "data/crypto/CryptoTradeSession.h"
#include "trading/sessions/AlpacaSession.h"
#include "trading/sessions/BrokerHosts.h"
#include "trading/sessions/IronbeamSession.h"
#include "trading/sessions/MtBridgeSession.h"
#include "trading/sessions/OandaSession.h"
#include "trading/sessions/TastytradeSession.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

const QString kBsConnecting = QStringLiteral("Connecting\u2026");

// The states the sessions report, kept English (the connection row's lights read them) and said
// on the status line in the trader's language; a state not among them (an engine's own word) is
// said as it came.
constexpr const char* kBsSaidStates[] = {QT_TR_NOOP("Connecting…"),   QT_TR_NOOP("Live"),
                                         QT_TR_NOOP("Reconnecting…"), QT_TR_NOOP("Offline"),
                                         QT_TR_NOOP("Listening"),       QT_TR_NOOP("connected"),
                                         QT_TR_NOOP("disconnected")};

QString bsSaidState(const QString& state) {
    for (const char* known : kBsSaidStates)
        if (state == QString::fromUtf8(known))
            return tr_(known);
    return state;
}

// The engine client's own host unless a setting places the service elsewhere (a private
// gateway, tests); a setting naming a clear-text address off this machine is not used.
QString tastytradeBase() {
    if (!QSettings().contains(QStringLiteral("brokerHosts/tastytrade")))
        return {};
    QString why;
    const QUrl base = brokerHostBase(QStringLiteral("tastytrade"), QString(), &why);
    if (base.isEmpty())
        logFormatted(LogLevel::Warn, "Tastytrade: {}; the published host is used", why.toStdString());
    return base.toString();
}

} // namespace

BrokerSessions::BrokerSessions(EventDispatcher* dispatcher, Hooks hooks, QObject* parent)
    : QObject(parent), dispatcher_(dispatcher), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("brokerSessions"));
}

void BrokerSessions::say(const QString& text, int ms) const {
    if (hooks_.message)
        hooks_.message(text, ms);
}

void BrokerSessions::squawkFeedState(const QString& key, const QString& label, const QString& state) {
    const FeedStateMemory::CallOut out = feeds_.observe(key, state);
    if (out != FeedStateMemory::CallOut::None && hooks_.announce)
        hooks_.announce(label, static_cast<int>(out));
}

void BrokerSessions::announceStart(const QString& key, const QString& label, const QString& state) {
    if (hooks_.led)
        hooks_.led(key, label, state);
    squawkFeedState(key, label, state);
}

void BrokerSessions::onState(const QString& key, const QString& label, const char* format, const QString& state) {
    if (hooks_.led)
        hooks_.led(key, label, state);
    squawkFeedState(key, label, state);
    say(tr_(format).arg(bsSaidState(state)), 4000);
}

void BrokerSessions::onDepthFeedState(const QString& key, const QString& label, const char* format,
                                      const char* streaming, const QString& state) {
    if (state != QLatin1String(streaming))
        depthDown(key);
    onState(key, label, format, state);
}

void BrokerSessions::onError(const QString& key, const QString& label, const char* format, const QString& error) {
    // An error on a feed whose last state was up is no drop by itself: a venue refusing one
    // symbol, an order refused or one poll that failed leave the stream or the account live, and
    // each session says its own "Offline" or "Reconnecting…" when it does go. Turned off here, the
    // light would stay out over a live feed (no new "Live" comes while it stays up) and the
    // squawk would call a drop that never happened.
    if (feeds_.seen(key).lastKind != FeedStateKind::Up)
        showOffline(key, label);
    say(tr_(format).arg(error), 6000);
}

void BrokerSessions::showOffline(const QString& key, const QString& label) {
    const QString offline = QStringLiteral("Offline");
    if (hooks_.led)
        hooks_.led(key, label, offline);
    squawkFeedState(key, label, offline);
}

void BrokerSessions::onIbkrError(const QString& error) {
    // A still-connected feed stays green: an error event is not a drop by itself.
    QString state = QStringLiteral("Offline");
    if (ibkr_ && ibkr_->clientHealth() == 1)
        state = kBsConnecting;
    else if (ibkr_ && ibkr_->clientHealth() == 2)
        state = QStringLiteral("Connected");
    if (hooks_.led)
        hooks_.led(QStringLiteral("ibkr"), QStringLiteral("IBKR"), state);
    squawkFeedState(QStringLiteral("ibkr"), QStringLiteral("IBKR"), state);
    // The option-chain driver reports on the same topic under its own kind: its failures (a
    // snapshot the gateway refused) are said as options errors, since the book may stream on.
    if (error.startsWith(QLatin1String("options: ")))
        say(tr_("Options data error — %1").arg(error), 6000);
    else
        say(tr_("Market depth error — %1").arg(error), 6000);
}

void BrokerSessions::onDepth(const QString& key, const QString& symbol, const QJsonObject& book) {
    if (symbol.isEmpty())
        return;
    bookSymbols_[key].insert(symbol);
    if (hooks_.depth)
        hooks_.depth(symbol, book);
}

void BrokerSessions::depthDown(const QString& key, bool replaced) {
    const auto it = bookSymbols_.find(key);
    if (it == bookSymbols_.end())
        return;
    if (hooks_.depthDown)
        for (const QString& symbol : std::as_const(*it))
            hooks_.depthDown(symbol);
    // A replaced stream feeds none of these any more: kept, its later drops would mark ladders
    // another broker feeds live. The new stream's own books put its symbols back.
    if (replaced)
        bookSymbols_.erase(it);
}

void BrokerSessions::onChain(const QString& underlying, const QByteArray& bytes) {
    if (hooks_.chain && !underlying.isEmpty())
        hooks_.chain(underlying, bytes);
}

IronbeamSession* BrokerSessions::ensureIronbeamSession() {
    if (ironbeam_)
        return ironbeam_;
    ironbeam_ = new IronbeamSession(parent());
    const QString key = QStringLiteral("ironbeam"), label = QStringLiteral("IRONBEAM");
    announceStart(key, label, kBsConnecting);
    connect(ironbeam_, &IronbeamSession::marketDepthReceived, this,
            [this, key](const QString& symbol, const QJsonObject& book) { onDepth(key, symbol, book); });
    // Books flow only while the stream is live: a drop, a wait to reconnect and a new sign-in
    // all leave the last book standing.
    connect(ironbeam_, &IronbeamSession::statusChanged, this, [this, key, label](const QString& s) {
        onDepthFeedState(key, label, QT_TR_NOOP("Futures data: %1"), "Live", s);
    });
    connect(ironbeam_, &IronbeamSession::errorOccurred, this,
            [this, key, label](const QString& e) { onError(key, label, QT_TR_NOOP("Futures data error — %1"), e); });
    return ironbeam_;
}

void BrokerSessions::dropIbkrSession() {
    // The old session's last words ("disconnected" as it goes) are not the new one's: left
    // connected, they reached the row and the ladders after the new session was live, and
    // turned both off. Its engine client ends here, and what it still said is delivered now, to
    // the old session alone: the events carry no mark of the client that raised them, and the
    // new session would take them as its own.
    disconnect(ibkr_, nullptr, this, nullptr);
    ibkr_->disconnectFromBroker();
    if (dispatcher_)
        QCoreApplication::sendPostedEvents(dispatcher_, QEvent::MetaCall);
    ibkr_->deleteLater();
    ibkr_ = nullptr;
    // The old session's books end with it.
    depthDown(QStringLiteral("ibkr"), true);
}

IbkrSession* BrokerSessions::ensureIbkrSession(const IbkrSessionConfig& config) {
    if (ibkr_) {
        if (ibkr_->accountId() == config.accountId)
            return ibkr_;
        dropIbkrSession();
    }
    ibkr_ = new IbkrSession(config, dispatcher_, parent());
    const QString key = QStringLiteral("ibkr"), label = QStringLiteral("IBKR");
    announceStart(key, label, kBsConnecting);
    connect(ibkr_, &IbkrSession::marketDepthReceived, this,
            [this, key](const QString& symbol, const QJsonObject& book) { onDepth(key, symbol, book); });
    connect(ibkr_, &IbkrSession::optionChainReceived, this, &BrokerSessions::onChain);
    // The engine says "connecting" while it reconnects its gateway stream and "disconnected" once
    // it ended; either way no book comes meanwhile. Its errors alone are no drop: the gateway's
    // routine system frames arrive as errors too.
    connect(ibkr_, &IbkrSession::statusChanged, this, [this, key, label](const QString& s) {
        onDepthFeedState(key, label, QT_TR_NOOP("Market depth: %1"), "connected", s);
    });
    connect(ibkr_, &IbkrSession::errorOccurred, this, &BrokerSessions::onIbkrError);
    connect(ibkr_, &IbkrSession::connectFinished, this, [this](bool ok) {
        const bool cancelled = std::exchange(ibkrCancelled_, false);
        endIbkrRequest(ok && subscribeIbkr(), cancelled);
    });
    return ibkr_;
}

TastytradeSession* BrokerSessions::tastytradeSession() const { return tastytrade_; }

void BrokerSessions::dropTastytradeSession() {
    // What the old session had already queued is no news of the new one's row.
    disconnect(tastytrade_, nullptr, this, nullptr);
    tastytrade_->deleteLater();
    tastytrade_ = nullptr;
}

TastytradeSession* BrokerSessions::ensureTastytradeSession(const QString& login, const QString& password) {
    if (tastytrade_) {
        if (tastytrade_->login() == login.trimmed())
            return tastytrade_;
        dropTastytradeSession();
    }
    tastytrade_ = new TastytradeSession(login.trimmed(), password, tastytradeBase(), dispatcher_, parent());
    const QString key = QStringLiteral("tastytrade"), label = QStringLiteral("TASTY");
    announceStart(key, label, kBsConnecting);
    connect(tastytrade_, &TastytradeSession::optionChainReceived, this, &BrokerSessions::onChain);
    connect(tastytrade_, &TastytradeSession::statusChanged, this,
            [this, key, label](const QString& s) { onState(key, label, QT_TR_NOOP("Options data: %1"), s); });
    connect(tastytrade_, &TastytradeSession::errorOccurred, this,
            [this, key, label](const QString& e) { onError(key, label, QT_TR_NOOP("Options data error — %1"), e); });
    connect(tastytrade_, &TastytradeSession::connectFinished, this, [this](bool ok) {
        if (ok)
            subscribeTastytrade();
        else if (tastytrade_)
            say(tr_("Options sign-in failed — %1").arg(tastytrade_->lastError), 8000);
    });
    return tastytrade_;
}

MtBridgeSession* BrokerSessions::ensureMtBridgeSession() {
    if (mt_)
        return mt_;
    mt_ = new MtBridgeSession(parent());
    const QString key = QStringLiteral("mt"), label = QStringLiteral("MT");
    announceStart(key, label, QStringLiteral("Listening"));
    connect(mt_, &MtBridgeSession::marketDepthReceived, this,
            [this, key](const QString& symbol, const QJsonObject& book) { onDepth(key, symbol, book); });
    // Depth comes only from a greeted terminal: one gone, or one that must greet again after a
    // new listen (which a failed bind says only as an error), sends none.
    connect(mt_, &MtBridgeSession::statusChanged, this, [this, key, label](const QString& s) {
        onDepthFeedState(key, label, QT_TR_NOOP("MetaTrader: %1"), "Live", s);
    });
    connect(mt_, &MtBridgeSession::errorOccurred, this, [this, key, label](const QString& e) {
        if (mt_ && !mt_->isLive())
            depthDown(key);
        onError(key, label, QT_TR_NOOP("MetaTrader bridge error — %1"), e);
    });
    connect(mt_, &MtBridgeSession::accountUpdate, this, [this](const QJsonObject& a) {
        const double equity = a.value(QStringLiteral("equity")).toDouble();
        if (equity > 0)
            say(tr_("MetaTrader equity: %1 %2")
                    .arg(numtext::number(equity, 'f', 2), a.value(QStringLiteral("currency")).toString()),
                5000);
    });
    return mt_;
}

OandaSession* BrokerSessions::ensureOandaSession() {
    if (oanda_)
        return oanda_;
    oanda_ = new OandaSession(parent());
    const QString key = QStringLiteral("oanda"), label = QStringLiteral("OANDA");
    announceStart(key, label, kBsConnecting);
    connect(oanda_, &OandaSession::statusChanged, this,
            [this, key, label](const QString& s) { onState(key, label, QT_TR_NOOP("OANDA: %1"), s); });
    connect(oanda_, &OandaSession::errorOccurred, this,
            [this, key, label](const QString& e) { onError(key, label, QT_TR_NOOP("OANDA error — %1"), e); });
    connect(oanda_, &OandaSession::accountUpdate, this, [this](const QJsonObject& a) {
        const QJsonValue nav = a.value(QStringLiteral("NAV"));
        const QString amount = nav.isString() ? nav.toString() : a.value(QStringLiteral("balance")).toString();
        if (!amount.isEmpty())
            say(tr_("OANDA NAV: %1 %2").arg(amount, a.value(QStringLiteral("currency")).toString()), 5000);
    });
    return oanda_;
}

AlpacaSession* BrokerSessions::ensureAlpacaSession() {
    if (alpaca_)
        return alpaca_;
    alpaca_ = new AlpacaSession(parent());
    const QString key = QStringLiteral("alpaca"), label = QStringLiteral("ALPACA");
    announceStart(key, label, kBsConnecting);
    connect(alpaca_, &AlpacaSession::statusChanged, this,
            [this, key, label](const QString& s) { onState(key, label, QT_TR_NOOP("Alpaca: %1"), s); });
    connect(alpaca_, &AlpacaSession::errorOccurred, this,
            [this, key, label](const QString& e) { onError(key, label, QT_TR_NOOP("Alpaca error — %1"), e); });
    connect(alpaca_, &AlpacaSession::accountUpdate, this, [this](const QJsonObject& a) {
        const QString equity = a.value(QStringLiteral("equity")).toString();
        const QJsonValue currency = a.value(QStringLiteral("currency"));
        if (!equity.isEmpty())
            say(tr_("Alpaca equity: %1 %2")
                    .arg(equity, currency.isString() ? currency.toString() : QStringLiteral("USD")),
                5000);
    });
    return alpaca_;
}

QString BrokerSessions::secret(const QString& key) {
    QString error;
    const std::optional<QString> s = keychain::readPassword(key, &error);
    return s ? *s : QString();
}

bool BrokerSessions::requestIronbeam(const QString& userName, bool demo, const QStringList& symbols) {
    const QString password = secret(QStringLiteral("ironbeam-password"));
    const QString apiKey = secret(QStringLiteral("ironbeam-api-key"));
    if (password.isEmpty() || apiKey.isEmpty()) {
        say(tr_("Ironbeam: no password or API key found in keychain"), 6000);
        return false;
    }
    IronbeamSession* s = ensureIronbeamSession();
    // A new sign-in opens a new stream, perhaps for other contracts.
    depthDown(QStringLiteral("ironbeam"), true);
    s->subscribeDepth(symbols);
    s->connectBroker(userName, password, apiKey, demo);
    return true;
}

bool BrokerSessions::requestIbkr(const QString& accountId, const QString& gatewayUrl, const QString& symbol,
                                 qint64 conid, const QString& exchange) {
    IbkrSessionConfig config{gatewayUrl.trimmed().isEmpty() ? defaultIbkrGateway() : gatewayUrl, accountId,
                             exchange.trimmed().isEmpty() ? QStringLiteral("NASDAQ") : exchange};
    // Another account while the connect of this one is still out: its client, made after all,
    // would speak on the same engine events as the new account's and be taken for it.
    if (ibkr_ && ibkr_->accountId() != config.accountId && (ibkr_->isConnecting() || ibkr_->givenUpConnectOut())) {
        const QString why =
            ibkr_->isConnecting()
                ? QStringLiteral("the connect for account %1 is still under way (%2 s at most) — cancel it or let it "
                                 "end first")
                      .arg(ibkr_->accountId(), QString::number(ibkr_->connectLeftS()))
                : QStringLiteral("the connect given up for account %1 is still waiting for the gateway's answer (%2 s "
                                 "at most) — connect again then")
                      .arg(ibkr_->accountId(), QString::number(ibkr_->connectLeftS()));
        logFormatted(LogLevel::Warn, "IBKR connect not started — {}", why.toStdString());
        emit ibkrConnectFinished(false, why, false);
        return false;
    }
    // The same account at another gateway address, as after a port mended on a failed connect:
    // a session that holds no client is made again for the address now asked, where the held one
    // went on trying the address that had failed. A live session stays, and Connect again
    // subscribes on its link.
    if (ibkr_ && ibkr_->accountId() == config.accountId && ibkr_->config().gatewayUrl != config.gatewayUrl &&
        ibkr_->holdsNothing())
        dropIbkrSession();
    IbkrSession* s = ensureIbkrSession(config);
    ibkrWanted_ = {symbol, conid, exchange};
    if (s->hasClient()) {
        const bool ok = subscribeIbkr();
        endIbkrRequest(ok);
        return ok;
    }
    const bool connecting = s->isConnecting();
    if (!s->startConnect()) {
        endIbkrRequest(false);
        return false;
    }
    // A gateway that accepts and never answers holds the connect until the limit, never the
    // terminal: the trader hears how long at most, and may cancel meanwhile.
    if (!connecting)
        say(tr_("Connecting to the IBKR gateway — gives up after %1 s").arg(IbkrSession::connectLimitMs() / 1000.0),
            IbkrSession::connectLimitMs());
    return true;
}

bool BrokerSessions::cancelIbkrConnect() {
    if (!ibkr_ || !ibkr_->isConnecting())
        return false;
    ibkrCancelled_ = true;
    ibkr_->cancelConnect();
    return true;
}

void BrokerSessions::endIbkrRequest(bool ok, bool cancelled) {
    IbkrSession* s = ibkr_;
    if (!ok && s && !s->hasClient()) {
        const QString offline = QStringLiteral("Offline");
        if (hooks_.led)
            hooks_.led(QStringLiteral("ibkr"), QStringLiteral("IBKR"), offline);
        squawkFeedState(QStringLiteral("ibkr"), QStringLiteral("IBKR"), offline);
        say(cancelled ? tr_("IBKR connect cancelled") : tr_("IBKR connect failed — %1").arg(s->lastError), 6000);
    }
    emit ibkrConnectFinished(ok, s ? s->lastError : QString(), cancelled);
}

bool BrokerSessions::subscribeIbkr() {
    IbkrSession* s = ibkr_;
    const IbkrWanted wanted = ibkrWanted_;
    // The engine holds one depth subscription: the new one ends the old book's stream, and
    // its own book starts from empty.
    depthDown(QStringLiteral("ibkr"), true);
    // A refused subscription (a symbol the engine cannot resolve without its contract id, no
    // symbol at all) streams nothing: it is a failed request, said with the engine's reason,
    // never a connect that looks fine while no book ever comes. The gateway link stays up, so
    // Connect again with the contract id subscribes on it.
    if (!s->subscribeDepth(wanted.symbol, wanted.conid, wanted.exchange)) {
        say(tr_("IBKR depth not subscribed — %1").arg(s->lastError), 8000);
        return false;
    }
    if (s->isOnline()) {
        const QString chainSymbol = hooks_.optionsSymbol ? hooks_.optionsSymbol() : QString();
        if (!s->subscribeOptionChain(chainSymbol.isEmpty() ? wanted.symbol : chainSymbol))
            say(tr_("IBKR option chain not subscribed — %1").arg(s->lastError), 8000);
    }
    return true;
}

bool BrokerSessions::requestTastytrade(const QString& login, const QString& underlying) {
    const QString password = secret(QStringLiteral("tastytrade-password"));
    if (login.trimmed().isEmpty() || password.isEmpty()) {
        say(tr_("Tastytrade: no password found in keychain"), 6000);
        return false;
    }
    // Another login while the sign-in of the one before is still out: its client, made after
    // all, would speak on the same engine events as the new login's and be taken for it.
    if (tastytrade_ && tastytrade_->login() != login.trimmed() &&
        (tastytrade_->isConnecting() || tastytrade_->givenUpConnectOut())) {
        say(tr_("Options sign-in failed — %1")
                .arg(QStringLiteral("the sign-in of the login before is still under way (%1 s at most) — connect "
                                    "again then")
                         .arg(tastytrade_->connectLeftS())),
            8000);
        return false;
    }
    // The same login with the password mended after a refused sign-in, or at another host: a
    // session that holds nothing is made again with what is asked now, where the held one went
    // on signing in with the password (or at the host) that had been refused. A signed-in
    // session stays, and Connect again subscribes on it.
    if (tastytrade_ && tastytrade_->login() == login.trimmed() && tastytrade_->holdsNothing() &&
        !tastytrade_->madeFor(password, tastytradeBase()))
        dropTastytradeSession();
    TastytradeSession* s = ensureTastytradeSession(login, password);
    tastyUnderlying_ = underlying;
    if (s->hasClient())
        return subscribeTastytrade();
    const bool signingIn = s->isConnecting();
    if (!s->startConnect()) {
        say(tr_("Options sign-in failed — %1").arg(s->lastError), 8000);
        return false;
    }
    // The sign-in runs off the GUI thread; a service that never answers holds it until the limit.
    if (!signingIn)
        say(tr_("Signing in to tastytrade — gives up after %1 s").arg(TastytradeSession::connectLimitMs() / 1000.0),
            TastytradeSession::connectLimitMs());
    return true;
}

bool BrokerSessions::subscribeTastytrade() {
    TastytradeSession* s = tastytrade_;
    if (!s || !s->isOnline())
        return true;
    const QString chainSymbol =
        tastyUnderlying_.trimmed().isEmpty() && hooks_.optionsSymbol ? hooks_.optionsSymbol() : tastyUnderlying_;
    if (!chainSymbol.trimmed().isEmpty() && !s->subscribeOptionChain(chainSymbol)) {
        say(tr_("Options chain not subscribed — %1").arg(s->lastError), 8000);
        return false;
    }
    return true;
}

bool BrokerSessions::requestMtBridge(quint16 port, const QString& token, const QStringList& symbols) {
    MtBridgeSession* s = ensureMtBridgeSession();
    // A new listen waits for a terminal to greet again, perhaps with other symbols.
    depthDown(QStringLiteral("mt"), true);
    return s->listen(port, token, symbols);
}

bool BrokerSessions::requestOanda(const QString& accountId, bool practice, const QStringList& symbols) {
    const QString token = secret(practice ? QStringLiteral("oanda-practice-token") : QStringLiteral("oanda-token"));
    if (token.isEmpty()) {
        say(tr_("OANDA: no token found in keychain"), 6000);
        return false;
    }
    ensureOandaSession()->connectAccount(token, accountId, practice, symbols);
    return true;
}

bool BrokerSessions::requestAlpaca(bool paper, const QStringList& symbols) {
    const QString base = paper ? QStringLiteral("alpaca-paper") : QStringLiteral("alpaca");
    const QString keyId = secret(base + QStringLiteral("-api-key"));
    const QString secretText = secret(base + QStringLiteral("-api-secret"));
    if (keyId.isEmpty() || secretText.isEmpty()) {
        say(tr_("Alpaca: no keys found in keychain"), 6000);
        return false;
    }
    ensureAlpacaSession()->connectAccount(keyId, secretText.toUtf8(), paper, symbols);
    return true;
}

bool BrokerSessions::requestCryptoData(int venue, const QStringList& symbols) {
    if (venue < 0 || venue > static_cast<int>(CryptoDepthSession::Bitmex))
        return false;
    // Refused before anything is touched: the stream that runs goes on, and its ladders and light
    // with it.
    if (std::none_of(symbols.cbegin(), symbols.cend(), [](const QString& s) { return !s.trimmed().isEmpty(); })) {
        say(tr_("Crypto data error — %1").arg(QStringLiteral("no symbols")), 6000);
        return false;
    }
    const QString key = QStringLiteral("crypto-data"), label = QStringLiteral("CRYPTO");
    if (!cryptoDepth_) {
        cryptoDepth_ = new CryptoDepthSession(parent());
        cryptoDepth_->setObjectName(QStringLiteral("cryptoDepthSession"));
        connect(cryptoDepth_, &CryptoDepthSession::marketDepthReceived, this,
                [this, key](const QString& symbol, const QJsonObject& book) { onDepth(key, symbol, book); });
        // A dropped or stalled stream leaves its books on the ladders as they were: they are
        // marked old at once, not left to read as the market until their age dims them.
        connect(cryptoDepth_, &CryptoDepthSession::statusChanged, this, [this, key, label](const QString& s) {
            if (s == QLatin1String("Offline"))
                depthDown(key);
            onState(key, label, QT_TR_NOOP("Crypto data: %1"), s);
        });
        // Books that stand still (a venue's maintenance, a broken sequence) are no feed, though
        // the socket may stay connected: the light and the call-out say so, before the reason.
        connect(cryptoDepth_, &CryptoDepthSession::booksHalted, this, [this, key, label] {
            depthDown(key);
            showOffline(key, label);
        });
        // An error alone leaves the books live: a venue refusing one symbol streams the others,
        // and a failed socket is followed by its "Offline".
        connect(cryptoDepth_, &CryptoDepthSession::errorOccurred, this, [this, key, label](const QString& e) {
            onError(key, label, QT_TR_NOOP("Crypto data error — %1"), e);
        });
        // The stream is live for the other symbols, so the light stays as it is.
        connect(cryptoDepth_, &CryptoDepthSession::noticeOccurred, this,
                [this](const QString& e) { say(tr_("Crypto data error — %1").arg(e), 6000); });
    }
    // A new connect starts a new stream: the books of the one before stand still meanwhile.
    depthDown(key, true);
    announceStart(key, label, kBsConnecting);
    cryptoDepth_->connectExchange(static_cast<CryptoDepthSession::Exchange>(venue), symbols);
    return true;
}

bool BrokerSessions::requestCryptoTrade(const QString& venueKey, const QString& apiKey, bool testnet,
                                        const QStringList& symbols) {
    CryptoVenue venue = CryptoVenue::Bybit;
    if (venueKey == QLatin1String("okx"))
        venue = CryptoVenue::Okx;
    else if (venueKey == QLatin1String("binance"))
        venue = CryptoVenue::Binance;
    else if (venueKey == QLatin1String("kraken"))
        venue = CryptoVenue::Kraken;
    else if (venueKey == QLatin1String("deribit"))
        venue = CryptoVenue::Deribit;
    // Refused before anything is touched: an account that runs keeps its light.
    if (const QString refusal = CryptoTradeSession::connectRefusal(venue, testnet); !refusal.isEmpty()) {
        say(tr_("Crypto account error — %1").arg(refusal), 6000);
        return false;
    }
    const QString prefix = venueKey + (testnet ? QStringLiteral("-testnet") : QString());
    QString error;
    const std::optional<QString> secretText = keychain::readPassword(prefix + QStringLiteral("-api-secret"), &error);
    if (!secretText || secretText->isEmpty()) {
        say(tr_("%1: no secret found in keychain").arg(venueKey), 6000);
        return false;
    }
    // Only OKX signs with a passphrase; the keychain is not asked for one the venue never uses.
    const QString passphrase =
        venue == CryptoVenue::Okx
            ? keychain::readPassword(prefix + QStringLiteral("-api-passphrase")).value_or(QString())
            : QString();
    const QString key = QStringLiteral("crypto-trade"), label = QStringLiteral("CRYPTO ACCT");
    if (!cryptoTrade_) {
        cryptoTrade_ = new CryptoTradeSession(parent());
        cryptoTrade_->setObjectName(QStringLiteral("cryptoTradeSession"));
        // Without these the row stayed "Connecting…" for good and a refused key was never said.
        connect(cryptoTrade_, &CryptoTradeSession::statusChanged, this,
                [this, key, label](const QString& s) { onState(key, label, QT_TR_NOOP("Crypto account: %1"), s); });
        connect(cryptoTrade_, &CryptoTradeSession::errorOccurred, this,
                [this, key, label](const QString& e) { onError(key, label, QT_TR_NOOP("Crypto account error — %1"), e); });
    }
    announceStart(key, label, kBsConnecting);
    cryptoTrade_->connectVenue(venue, apiKey, secretText->toUtf8(), passphrase, testnet, symbols);
    return true;
}

bool BrokerSessions::disconnectIbkr() {
    if (!ibkr_)
        return false;
    // A connect under way is given up first: left to run, it went live after the row said offline.
    cancelIbkrConnect();
    ibkr_->unsubscribeOptionChain();
    ibkr_->unsubscribeDepth();
    ibkr_->disconnectFromBroker();
    if (hooks_.led)
        hooks_.led(QStringLiteral("ibkr"), QStringLiteral("IBKR"), QStringLiteral("Offline"));
    say(tr_("Market depth disconnected"), 4000);
    return true;
}

} // namespace quorvane
