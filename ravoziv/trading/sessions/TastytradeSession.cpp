/*
 * Signs in to tastytrade through the engine's C interface, either blocking the caller or as work
 * handed to the base class, and relays engine events as Qt signals. Both ways in send the same
 * JSON request and announce "connected" once a client exists. A client held in handle_ is what
 * option-chain requests and the health check need. Chains, later status words and broker errors
 * come back separately, through the dispatcher's topics.
 */
#include "trading/sessions/TastytradeSession.h"

#include "core/Logging.h"
#include "data/crypto/CryptoSecret.h"
#include "engine_bridge/EventDispatcher.h"
#include "trading/sessions/BrokerEventIntake.h"

#include "quorvane_engine.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace quorvane {

namespace {

// The engine bounds a sign-in at 25 s; the session's limit is the same figure.
constexpr int kTtConnectLimitMs = 25000;
// Zero or less means no override, so connectLimitMs() falls back to kTtConnectLimitMs.
int g_ttConnectLimitMs = 0;

} // namespace

TastytradeSession::TastytradeSession(QString login, QString password, QString baseUrl, EventDispatcher* dispatcher,
                                     QObject* parent)
    : EngineClientSession(
          [](void* client) { quorvane_tastytrade_client_destroy(static_cast<QuorvaneTastytradeClient*>(client)); },
          kTtConnectLimitMs, QStringLiteral("sign-in cancelled"), dispatcher, parent),
      login_(std::move(login)), baseUrl_(std::move(baseUrl)) {
    password_.setText(password);
    if (dispatcher_)
        connect(dispatcher_, &EventDispatcher::unknownEvent, this, &TastytradeSession::onUnknownEvent);
    else
        logFormatted(LogLevel::Warn,
                     "TastytradeSession constructed without an EventDispatcher — no chain or status signals will "
                     "be delivered.");
}

// handle_ stays null when no sign-in succeeded, and then there is nothing to destroy.
TastytradeSession::~TastytradeSession() {
    if (handle_)
        quorvane_tastytrade_client_destroy(client());
}

// With an override of 400 this gives 400, which startConnect() words as "0.4 s"; with 0 it gives
// 25000, worded as "25 s".
int TastytradeSession::connectLimitMs() { return g_ttConnectLimitMs > 0 ? g_ttConnectLimitMs : kTtConnectLimitMs; }

void TastytradeSession::setConnectLimitForTesting(int ms) { g_ttConnectLimitMs = ms; }

// Login and address are trimmed, but the password goes out exactly as given, since spaces may
// belong to it. A blank address leaves "base_url" out of the request altogether.
QByteArray TastytradeSession::signInRequest() const {
    QJsonObject request{{QStringLiteral("login"), login_.trimmed()}, {QStringLiteral("password"), password_.text()}};
    if (!baseUrl_.trimmed().isEmpty())
        request.insert(QStringLiteral("base_url"), baseUrl_.trimmed());
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

bool TastytradeSession::connectToBroker() {
    if (login_.trimmed().isEmpty() || password_.text().isEmpty()) {
        lastError = QStringLiteral("Login and password are required");
        return false;
    }
    // A repeated call keeps the client already held and emits no second "connected".
    if (handle_)
        return true;
    QByteArray text = signInRequest();
    QuorvaneTastytradeClient* client = nullptr;
    const QuorvaneResult rc = quorvane_tastytrade_client_new(text.constData(), &client);
    text.fill('\0'); // the request held the password
    if (rc != 0 || !client) {
        captureLastError("quorvane_tastytrade_client_new");
        return false;
    }
    // Stored before the signal, so a slot that reacts to "connected" can already subscribe.
    handle_ = client;
    emit statusChanged(QStringLiteral("connected"));
    return true;
}

bool TastytradeSession::startConnect() {
    if (login_.trimmed().isEmpty() || password_.text().isEmpty()) {
        lastError = QStringLiteral("Login and password are required");
        return false;
    }
    // The request is built here, before the work starts, and the work captures no session pointer:
    // it reports failure through *error instead of writing lastError. The shared pointer keeps
    // copies of the callable on one buffer, so the wipe reaches the bytes they all share.
    return beginConnect(
        [request = std::make_shared<QByteArray>(signInRequest())](QString* error) -> void* {
            QuorvaneTastytradeClient* client = nullptr;
            const QuorvaneResult rc = quorvane_tastytrade_client_new(request->constData(), &client);
            request->fill('\0'); // the request held the password
            if (rc != 0 || !client) {
                *error = brokerEngineFailureText("quorvane_tastytrade_client_new");
                return nullptr;
            }
            return client;
        },
        connectLimitMs(),
        QStringLiteral("tastytrade did not answer the sign-in within %1 s")
            .arg(QString::number(connectLimitMs() / 1000.0)),
        [this] { emit statusChanged(QStringLiteral("connected")); }, "Tastytrade sign-in");
}

// The null check comes first, so health is asked only of an existing client; a result other than 2
// counts as offline.
bool TastytradeSession::isOnline() const { return handle_ && quorvane_tastytrade_client_health(client()) == 2; }

// True means the engine took the request, not that a chain has arrived; that follows as
// optionChainReceived. " spy " is sent as {"symbol":"SPY"}.
bool TastytradeSession::subscribeOptionChain(const QString& symbol) {
    if (!handle_) {
        lastError = QStringLiteral("Session offline");
        return false;
    }
    const QString sym = symbol.trimmed().toUpper();
    if (sym.isEmpty()) {
        lastError = QStringLiteral("Symbol is required");
        return false;
    }
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("symbol"), sym}}).toJson(QJsonDocument::Compact);
    if (quorvane_tastytrade_subscribe_options(client(), request.constData()) != 0) {
        captureLastError("quorvane_tastytrade_subscribe_options");
        return false;
    }
    return true;
}

void TastytradeSession::captureLastError(const char* function) {
    lastError = brokerEngineFailureText(function);
    logFormatted(LogLevel::Warn, "Tastytrade FFI failure — {}", lastError.toStdString());
}

void TastytradeSession::onUnknownEvent(const QString& topic, const QByteArray& payload) {
    static const QString prefix = QStringLiteral("tastytrade.");
    // Topics outside the prefix are dropped silently, while an unknown kind under it is logged
    // below.
    if (!topic.startsWith(prefix))
        return;
    // A handle made for a sign-in given up speaks on the same topics until it is closed.
    if (!ownsEvents())
        return;
    // "tastytrade.option_chain" becomes "option_chain". For that kind only the underlying is read
    // here, and the payload is passed on as its original bytes for the receiver to parse.
    const QString kind = topic.mid(prefix.size());
    const QJsonObject event = brokerEventObject(payload);
    if (kind == QLatin1String("error")) // the broker's words may echo the sign-in request
        emit errorOccurred(maskedSecrets(brokerEventErrorText(event), {password_.text()}));
    else if (kind == QLatin1String("status"))
        emit statusChanged(event.value(QStringLiteral("status")).toString());
    else if (kind == QLatin1String("option_chain"))
        emit optionChainReceived(event.value(QStringLiteral("underlying")).toString(), payload);
    else
        logFormatted(LogLevel::Warn, "Unrecognized tastytrade event type: {}", topic.toStdString());
}

} // namespace quorvane
