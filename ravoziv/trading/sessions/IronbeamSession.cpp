/*
 * Runs a chain in which each reply starts the next step: sign in, create a stream, open its
 * socket, subscribe depth. signIn() raises chain_, and the sign-in and stream replies carry the
 * number they were started with, so late ones from an ended chain are dropped. A lost or silent
 * stream and the failures worth repeating go through scheduleReconnect(), which runs the whole
 * chain again after a growing wait. Text messages from the socket are turned into books and
 * emitted. The wanted symbols and the credentials outlive a chain, so a reconnect needs nothing
 * from the caller.
 */
#include "trading/sessions/IronbeamSession.h"

#include "data/StreamSilence.h"
#include "data/WebSocketLimits.h"
#include "services/SharedNetworkAccess.h"
#include "trading/sessions/BrokerHosts.h"
#include "services/ReplyReader.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace quorvane {

namespace {

// Must stay well below kSilenceMs: pings at 25 s and 50 s both fall inside its 60 s, so a quiet
// but living stream has answers to show.
constexpr int kIronbeamKeepAliveMs = 25000;
constexpr int kIronbeamMaxDelayMs = 30000;
// A stream that has held this long restarts the back-off from its first step.
constexpr int kIronbeamSteadyMs = 30000;
constexpr int kIronbeamMaxSymbols = 10;

// Turns {"p": 5000.25, "sz": 7} into {"price": 5000.25, "size": 7}, keeping the order of the
// levels. A missing or non-numeric value becomes 0, and a side that is not an array gives an empty
// list.
QJsonArray ironbeamLevels(const QJsonValue& side) {
    QJsonArray out;
    for (const QJsonValue& v : side.toArray()) {
        const QJsonObject level = v.toObject();
        out.append(QJsonObject{{QStringLiteral("price"), level.value(QStringLiteral("p")).toDouble(0)},
                               {QStringLiteral("size"), level.value(QStringLiteral("sz")).toDouble(0)}});
    }
    return out;
}

// A failed request's text: the transport's error, or the HTTP status it was answered with.
QString ironbeamRequestError(const ReplyEnd& end) {
    const int status = end.httpStatus;
    if (!end.ok())
        return brokerReplyErrorText(end);
    if (status < 200 || status > 299)
        return QStringLiteral("HTTP %1").arg(status);
    // Empty text means success; the callers test for exactly that.
    return {};
}

} // namespace

IronbeamSession::IronbeamSession(QObject* parent) : QObject(parent) {
    qRegisterMetaType<QJsonObject>();
    network_ = new OutsideNetworkAccess(this);
}

IronbeamSession::~IronbeamSession() {
    ++chain_;
    if (socket_) {
        // Detached before the abort, so the socket's disconnected signal cannot run
        // onWsDisconnected() and schedule a reconnect on an object being destroyed.
        socket_->disconnect(this);
        socket_->abort();
    }
}

QUrl IronbeamSession::restBase(QString* why) const {
    return demo_ ? brokerHostBase(QStringLiteral("ironbeam_demo"), QStringLiteral("https://demo.ironbeamapi.com"), why)
                 : brokerHostBase(QStringLiteral("ironbeam_live"), QStringLiteral("https://live.ironbeamapi.com"), why);
}

QUrl IronbeamSession::streamBase(QString* why) const {
    // The stream lives on the service's host; a setting may place it elsewhere (tests).
    const QUrl rest = restBase(why);
    // The reason is already in why, so the caller can report it as it is.
    if (rest.isEmpty())
        return {};
    QUrl fallback = rest;
    // An https base gives wss and an http base gives ws. The path is cleared because the caller
    // appends its own to the result.
    fallback.setScheme(rest.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    fallback.setPath(QString());
    return brokerHostBase(demo_ ? QStringLiteral("ironbeam_demo_stream") : QStringLiteral("ironbeam_live_stream"),
                          fallback.toString(), why);
}

// Stores everything a later signIn() needs, since the reconnect timer calls it without arguments.
// The back-off is left as it stands; it goes back to its first step only after a stream has held.
void IronbeamSession::connectBroker(const QString& userName, const QString& password, const QString& apiKey,
                                    bool demo) {
    userName_ = userName;
    password_.setText(password);
    apiKey_.setText(apiKey);
    demo_ = demo;
    signIn();
}

void IronbeamSession::signIn() {
    // A new chain ends the one under way: its replies are ignored, its wait and socket dropped.
    const quint64 chain = ++chain_;
    // A reconnect still waiting would otherwise fire later and end the chain that starts here.
    if (reconnectTimer_)
        reconnectTimer_->stop();
    dropSocket();
    emit statusChanged(QStringLiteral("Connecting\u2026"));
    QString why;
    const QUrl base = restBase(&why);
    // Without a usable address the attempt ends here and no reconnect is scheduled.
    if (base.isEmpty()) {
        emit errorOccurred(why);
        emit statusChanged(QStringLiteral("Offline"));
        return;
    }
    QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/v2/auth")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("username"), userName_},
                                                      {QStringLiteral("password"), password_.text()},
                                                      {QStringLiteral("apikey"), apiKey_.text()}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply* reply = sendBrokerRequest(*network_, request, "POST", body);
    readBrokerReply(reply, this,
                    [this, chain](const ReplyEnd& end, const QJsonDocument& doc) { onAuthReply(end, doc, chain); });
}

// The common end of a failed step: the masked reason first, then the "Offline" status, then a
// reconnect if asked for. Callers pass false for retry where the same attempt would meet the same
// answer, such as a refused sign-in or an unusable address.
void IronbeamSession::failChain(const QString& reason, bool retry) {
    // The broker's own words may echo the sign-in request.
    emit errorOccurred(maskedSecrets(reason, {password_.text(), apiKey_.text(), authToken_.text()}));
    emit statusChanged(QStringLiteral("Offline"));
    if (retry && !userName_.isEmpty())
        scheduleReconnect();
}

void IronbeamSession::onAuthReply(const ReplyEnd& end, const QJsonDocument& doc, quint64 chain) {
    // A newer signIn() has taken over, so this reply must neither store its token nor start a
    // stream.
    if (chain != chain_)
        return;
    const QString failed = ironbeamRequestError(end);
    if (!failed.isEmpty()) {
        failChain(failed, true);
        return;
    }
    const QJsonObject obj = doc.object();
    const QString token = obj.value(QStringLiteral("token")).toString();
    if (!token.isEmpty()) {
        authToken_.setText(token);
        createStream();
        return;
    }
    // The request was answered with a success status but without a token, which counts as a
    // refusal: the broker's message is shown if it is text, and nothing is retried.
    const QJsonValue message = obj.value(QStringLiteral("message"));
    failChain(message.isString() ? message.toString() : QStringLiteral("auth failed"), false);
}

void IronbeamSession::createStream() {
    QString why;
    const QUrl base = restBase(&why);
    if (base.isEmpty()) {
        failChain(why, false);
        return;
    }
    QNetworkRequest request(QUrl(base.toString() + QStringLiteral("/v2/stream/create")));
    request.setRawHeader("Authorization", "Bearer " + authToken_.text().toUtf8());
    QNetworkReply* reply = sendBrokerRequest(*network_, request, "GET", {});
    // Read after onAuthReply() has checked its own number, so this is the running chain; a
    // signIn() before the answer makes the two differ.
    const quint64 chain = chain_;
    readBrokerReply(reply, this, [this, chain](const ReplyEnd& end, const QJsonDocument& doc) {
        onStreamCreateReply(end, doc, chain);
    });
}

void IronbeamSession::onStreamCreateReply(const ReplyEnd& end, const QJsonDocument& doc, quint64 chain) {
    if (chain != chain_)
        return;
    const QString failed = ironbeamRequestError(end);
    if (!failed.isEmpty()) {
        failChain(failed, true);
        return;
    }
    const QString id = doc.object().value(QStringLiteral("streamId")).toString();
    // Unlike a missing token, a missing stream id is retried, and the retry starts again from the
    // sign-in.
    if (id.isEmpty()) {
        failChain(QStringLiteral("no streamId"), true);
        return;
    }
    streamId_ = id;
    QString why;
    const QUrl base = streamBase(&why);
    if (base.isEmpty()) {
        failChain(why, false);
        return;
    }
    // Ends any earlier socket and its timers before the pointer is replaced, so only one socket
    // feeds this session.
    dropSocket();
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    capIncomingMessages(*socket_);
    connect(socket_, &QWebSocket::connected, this, &IronbeamSession::onWsConnected);
    connect(socket_, &QWebSocket::textMessageReceived, this, &IronbeamSession::onWsTextMessage);
    connect(socket_, &QWebSocket::disconnected, this, &IronbeamSession::onWsDisconnected);
    // The address holds the token: it is handed to the socket and to nothing else.
    QUrl url(base.toString() + QStringLiteral("/v2/stream/") + QString::fromUtf8(QUrl::toPercentEncoding(streamId_)));
    // Percent-encoding keeps a "+" or "&" inside the token from changing the meaning of the query.
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(authToken_.text())));
    socket_->open(url);
    if (!openDeadline_) {
        openDeadline_ = new QTimer(this);
        openDeadline_->setSingleShot(true);
        connect(openDeadline_, &QTimer::timeout, this, &IronbeamSession::giveUpOpening);
    }
    // The timer is made once and restarted for each socket. With a divisor of 10 the 10000 ms
    // become 1000 ms.
    openDeadline_->start(kOpenDeadlineMs / streamClockDivisor_);
}

void IronbeamSession::giveUpOpening() {
    // Nothing to give up if the socket is gone or the handshake has completed.
    if (!socket_ || streamConnected_)
        return;
    // The host alone: the stream's address carries the token.
    const QString host = socket_->requestUrl().host();
    // The host had to be read first, because dropSocket() clears socket_.
    dropSocket();
    failChain(noAnswerText(host, kOpenDeadlineMs / streamClockDivisor_), true);
}

// Stops the timers that belong to an open or opening stream and leaves the socket alone. The
// reconnect timer is not among them, so a scheduled reconnect goes on.
void IronbeamSession::stopWatching() {
    streamConnected_ = false;
    if (openDeadline_)
        openDeadline_->stop();
    if (keepAliveTimer_)
        keepAliveTimer_->stop();
    if (steadyTimer_)
        steadyTimer_->stop();
    if (silence_)
        silence_->stop();
}

void IronbeamSession::dropSocket() {
    stopWatching();
    if (!socket_)
        return;
    QWebSocket* old = socket_;
    // Cleared and detached before the abort, so the old socket's disconnected signal cannot be
    // taken for a lost stream. deleteLater() is used because this may run inside one of that
    // socket's own signals.
    socket_ = nullptr;
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}

void IronbeamSession::onWsConnected() {
    // A signal from a replaced socket must not mark the present one as connected.
    if (sender() != socket_)
        return;
    if (openDeadline_)
        openDeadline_->stop();
    streamConnected_ = true;
    // The back-off starts again only for a stream that holds: one the host closes as soon as it
    // opens (a limit on sessions, a maintenance window) would otherwise sign in again every second.
    if (!steadyTimer_) {
        steadyTimer_ = new QTimer(this);
        steadyTimer_->setSingleShot(true);
        connect(steadyTimer_, &QTimer::timeout, this, [this] {
            if (streamConnected_)
                reconnectDelayMs_ = 1000;
        });
    }
    // With the usual unit of 1000 this is 30000 ms, and with a test unit of 10 it is 300 ms. The
    // product is formed in 64 bits so that a large unit does not overflow an int on the way.
    steadyTimer_->start(static_cast<int>(static_cast<qint64>(kIronbeamSteadyMs) * backoffUnitMs_ / 1000));
    emit statusChanged(QStringLiteral("Live"));
    if (!keepAliveTimer_) {
        keepAliveTimer_ = new QTimer(this);
        keepAliveTimer_->setObjectName(QStringLiteral("ironbeamKeepAlive"));
        connect(keepAliveTimer_, &QTimer::timeout, this, [this] {
            if (socket_ && streamConnected_)
                socket_->ping(QByteArray());
        });
    }
    keepAliveTimer_->start(kIronbeamKeepAliveMs / streamClockDivisor_);
    if (!silence_)
        silence_ = new StreamSilence(this, [this] { onStreamSilent(); });
    silence_->watch(socket_, kSilenceMs / streamClockDivisor_);
    // Serves symbols asked for before the stream was up, and asks again after each reconnect,
    // since a new stream has a new id.
    if (!depthSymbols_.isEmpty())
        doDepthSubscribe();
}

void IronbeamSession::onWsDisconnected() {
    if (sender() != socket_)
        return;
    // The closed socket stays in socket_ until the next chain drops it; only the flag and the
    // timers change here.
    stopWatching();
    emit statusChanged(QStringLiteral("Offline"));
    if (!userName_.isEmpty())
        scheduleReconnect();
}

void IronbeamSession::onStreamSilent() {
    // The host alone: the stream's address carries the token.
    const QString host = socket_ ? socket_->requestUrl().host() : QString();
    // Dropping detaches the socket first, so onWsDisconnected() does not run as well. The status
    // and the reconnect are therefore dealt with here, once.
    dropSocket();
    emit errorOccurred(QStringLiteral("no data from %1 for %2 s; the stream is connected again")
                           .arg(host, QString::number(kSilenceMs / 1000)));
    emit statusChanged(QStringLiteral("Offline"));
    if (!userName_.isEmpty())
        scheduleReconnect();
}

// Uses the present delay and stores the doubled one for next time: after a wait of 16000 the next
// is min(32000, 30000) = 30000. Restarting the single timer replaces a pending wait, so two
// reconnects cannot queue up.
void IronbeamSession::scheduleReconnect() {
    const int wait = reconnectDelayMs_;
    reconnectDelayMs_ = std::min(wait * 2, kIronbeamMaxDelayMs);
    if (!reconnectTimer_) {
        reconnectTimer_ = new QTimer(this);
        reconnectTimer_->setSingleShot(true);
        connect(reconnectTimer_, &QTimer::timeout, this,
                [this] { signIn(); });
    }
    reconnectTimer_->start(static_cast<int>(static_cast<qint64>(wait) * backoffUnitMs_ / 1000));
}

// Replaces the whole list. Before the stream is up it is only remembered, and onWsConnected()
// sends it.
void IronbeamSession::subscribeDepth(const QStringList& symbols) {
    depthSymbols_ = symbols;
    if (streamConnected_)
        doDepthSubscribe();
}

void IronbeamSession::doDepthSubscribe() {
    if (streamId_.isEmpty() || depthSymbols_.isEmpty())
        return;
    QString why;
    const QUrl base = restBase(&why);
    if (base.isEmpty()) {
        emit errorOccurred(why);
        return;
    }
    QUrl url(base.toString() + QStringLiteral("/v2/market/depths/subscribe/") +
             QString::fromUtf8(QUrl::toPercentEncoding(streamId_)));
    // Only the first ten symbols are sent, so a list of twelve loses its last two. Comma, colon
    // and dot stay unencoded because they separate the symbols or belong to their names.
    url.setQuery(QStringLiteral("symbols=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                  depthSymbols_.mid(0, kIronbeamMaxSymbols).join(','), ",:.")));
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + authToken_.text().toUtf8());
    QNetworkReply* reply = sendBrokerRequest(*network_, request, "GET", {});
    readBrokerReply(reply, this, [this](const ReplyEnd& end, const QJsonDocument&) { onSubscribeReply(end); });
}

// A failed subscription is reported, but the stream stays open and no reconnect follows.
void IronbeamSession::onSubscribeReply(const ReplyEnd& end) {
    const QString failed = ironbeamRequestError(end);
    if (!failed.isEmpty())
        emit errorOccurred(failed);
}

void IronbeamSession::onWsTextMessage(const QString& message) {
    // Text that is not a JSON object, or one without an array under "d", ends up as a non-array
    // value here and is passed over without an error.
    const QJsonValue d = QJsonDocument::fromJson(message.toUtf8()).object().value(QStringLiteral("d"));
    if (d.isArray())
        handleDepthArray(d.toArray());
}

void IronbeamSession::handleDepthArray(const QJsonArray& entries) {
    for (const QJsonValue& v : entries) {
        const QJsonObject entry = v.toObject();
        const QString symbol = entry.value(QStringLiteral("s")).toString();
        // An entry without a symbol cannot be assigned to a book; the remaining entries still go
        // out.
        if (symbol.isEmpty())
            continue;
        emit marketDepthReceived(
            mapSymbol(symbol), QJsonObject{{QStringLiteral("bids"), ironbeamLevels(entry.value(QStringLiteral("b")))},
                                           {QStringLiteral("asks"), ironbeamLevels(entry.value(QStringLiteral("a")))}});
    }
}

// Takes the part after the first colon, then the part before the first dot: "XCME:ES.U25" becomes
// "ES.U25" and then "ES". The prefix goes first so that a dot inside it cannot cut the name. A
// symbol with neither mark comes back unchanged.
QString IronbeamSession::mapSymbol(const QString& serviceSymbol) {
    QString s = serviceSymbol;
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        s = s.mid(colon + 1);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        s = s.left(dot);
    return s;
}

} // namespace quorvane
