/*
 * Owns one engine client handle for the broker's gateway and passes requests to it as compact
 * JSON. The handle is made either on the calling thread or through the base class's
 * beginConnect(), and both ways use the same request and the same account check. The subscribe
 * calls need that handle and fail with lastError set when there is none. Data comes back by
 * another road: the dispatcher's events reach one slot, which keeps those under the "ibkr." prefix
 * and emits them as signals.
 */
#include "trading/sessions/IbkrSession.h"

#include "core/Logging.h"
#include "engine_bridge/EventDispatcher.h"
#include "trading/sessions/BrokerEventIntake.h"

#include "quorvane_engine.h"

#include <QJsonDocument>
#include <QUrl>

namespace quorvane {

namespace {

QByteArray ibkrCompact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The engine bounds a creation at 25 s (keep-alive and stream open together); the window's
// limit is the same figure, so the trader is told one number and both give up together.
constexpr int kIbkrConnectLimitMs = 25000;
// Zero or less means no override, and connectLimitMs() then answers with the constant above.
int g_ibkrConnectLimitMs = 0;

} // namespace

// Compares the parsed host rather than searching the text, so a host such as "localhost.example"
// does not match. QUrl gives an IPv6 host without its brackets, hence the bare "::1".
bool IbkrSessionConfig::isLoopbackGateway() const {
    const QUrl url(gatewayUrl, QUrl::TolerantMode);
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

IbkrSession::IbkrSession(IbkrSessionConfig config, EventDispatcher* dispatcher, QObject* parent)
    : EngineClientSession([](void* client) { quorvane_ibkr_client_destroy(static_cast<QuorvaneIbkrClient*>(client)); },
                          kIbkrConnectLimitMs, QStringLiteral("connect cancelled"), dispatcher, parent),
      config_(std::move(config)) {
    // Registering the type lets a signal that carries a QJsonObject cross a queued connection.
    qRegisterMetaType<QJsonObject>();
    if (dispatcher_)
        connect(dispatcher_, &EventDispatcher::unknownEvent, this, &IbkrSession::onUnknownEvent);
    else
        logFormatted(LogLevel::Warn, "IbkrSession constructed without an EventDispatcher — no depth or status "
                                     "signals will be delivered until a dispatcher is wired in.");
}

// An open handle is closed here, while the object is still an IbkrSession, so listeners still get
// the "disconnected" status.
IbkrSession::~IbkrSession() { disconnectFromBroker(); }

int IbkrSession::connectLimitMs() { return g_ibkrConnectLimitMs > 0 ? g_ibkrConnectLimitMs : kIbkrConnectLimitMs; }

void IbkrSession::setConnectLimitForTesting(int ms) { g_ibkrConnectLimitMs = ms; }

QByteArray IbkrSession::clientRequest() const {
    QJsonObject request{{QStringLiteral("gateway_url"), config_.gatewayUrl},
                        {QStringLiteral("account_id"), config_.accountId.trimmed()}};
    // A gateway on this machine presents its own self-signed certificate; one anywhere else is
    // always verified. The flag travels in the request, never through the process environment.
    if (config_.isLoopbackGateway())
        request.insert(QStringLiteral("accept_invalid_certs"), true);
    return ibkrCompact(request);
}

bool IbkrSession::connectToBroker() {
    if (config_.accountId.trimmed().isEmpty()) {
        lastError = QStringLiteral("Account id is required to connect");
        return false;
    }
    // An existing handle counts as connected: no second client is made and no status is sent
    // again.
    if (handle_)
        return true;
    QuorvaneIbkrClient* client = nullptr;
    // A zero return without a client is a failure too. The temporary byte array lives until the
    // whole call has returned, so the pointer from constData() stays valid for it.
    if (quorvane_ibkr_client_new(clientRequest().constData(), &client) != 0 || !client) {
        captureLastError("quorvane_ibkr_client_new");
        return false;
    }
    handle_ = client;
    emit statusChanged(QStringLiteral("connected"));
    return true;
}

bool IbkrSession::startConnect() {
    if (config_.accountId.trimmed().isEmpty()) {
        lastError = QStringLiteral("Account id is required to connect");
        return false;
    }
    // The request is built now and captured by value, so the work function uses nothing of the
    // session itself. It reports failure by filling the error text and returning null; the
    // "connected" status belongs to the separate success callback. With a limit of 25000 ms the
    // timeout text reads "within 25 s".
    return beginConnect(
        [request = clientRequest()](QString* error) -> void* {
            QuorvaneIbkrClient* client = nullptr;
            if (quorvane_ibkr_client_new(request.constData(), &client) != 0 || !client) {
                *error = brokerEngineFailureText("quorvane_ibkr_client_new");
                return nullptr;
            }
            return client;
        },
        connectLimitMs(),
        QStringLiteral("the gateway at %1 did not answer within %2 s")
            .arg(config_.gatewayUrl, QString::number(connectLimitMs() / 1000.0)),
        [this] { emit statusChanged(QStringLiteral("connected")); }, "IBKR connect");
}

void IbkrSession::disconnectFromBroker() {
    if (!handle_)
        return;
    quorvane_ibkr_client_destroy(client());
    // Cleared before the signal goes out, so a slot that asks isOnline() or connects again finds a
    // session without a client.
    handle_ = nullptr;
    emit statusChanged(QStringLiteral("disconnected"));
}

// Stricter than holding a handle: the engine must also report a health of exactly 2.
bool IbkrSession::isOnline() const { return handle_ && quorvane_ibkr_client_health(client()) == 2; }

qint8 IbkrSession::clientHealth() const {
    if (!handle_)
        return 0;
    const int32_t h = quorvane_ibkr_client_health(client());
    // Codes 0 to 2 pass through and anything else becomes -1. A plain cast would turn 256 into 0,
    // the same answer as having no client.
    return h >= 0 && h <= 2 ? static_cast<qint8>(h) : qint8(-1);
}

bool IbkrSession::subscribeDepth(const QString& symbol, qint64 conid, const QString& exchange) {
    if (!handle_) {
        lastError = QStringLiteral("Broker session offline");
        return false;
    }
    const QString sym = symbol.trimmed();
    if (sym.isEmpty()) {
        lastError = QStringLiteral("Symbol is required");
        return false;
    }
    QJsonObject request{{QStringLiteral("symbol"), sym}};
    // A conid of zero or less counts as not given and is left out of the request.
    if (conid > 0)
        request.insert(QStringLiteral("conid"), conid);
    const QString ex = exchange.trimmed();
    // The caller's exchange wins over the configured one. A blank argument falls back to the
    // configuration, and if that is empty too the field is omitted.
    if (!ex.isEmpty())
        request.insert(QStringLiteral("exchange"), ex);
    else if (!config_.exchange.isEmpty())
        request.insert(QStringLiteral("exchange"), config_.exchange);
    if (quorvane_ibkr_subscribe_depth(client(), ibkrCompact(request).constData()) != 0) {
        captureLastError("quorvane_ibkr_subscribe_depth");
        return false;
    }
    return true;
}

bool IbkrSession::unsubscribeDepth() {
    // Without a client there is nothing to end: the answer is false and lastError keeps its
    // earlier text.
    if (!handle_)
        return false;
    if (quorvane_ibkr_unsubscribe_depth(client()) != 0) {
        captureLastError("quorvane_ibkr_unsubscribe_depth");
        return false;
    }
    return true;
}

bool IbkrSession::subscribeOptionChain(const QString& symbol) {
    if (!handle_) {
        lastError = QStringLiteral("Broker session offline");
        return false;
    }
    // Upper-cased as well as trimmed, unlike the symbol in subscribeDepth(), which keeps its case.
    const QString sym = symbol.trimmed().toUpper();
    if (sym.isEmpty()) {
        lastError = QStringLiteral("Symbol is required");
        return false;
    }
    if (quorvane_ibkr_subscribe_options(client(),
                                        ibkrCompact(QJsonObject{{QStringLiteral("symbol"), sym}}).constData()) != 0) {
        captureLastError("quorvane_ibkr_subscribe_options");
        return false;
    }
    return true;
}

bool IbkrSession::unsubscribeOptionChain() {
    if (!handle_)
        return false;
    if (quorvane_ibkr_unsubscribe_options(client()) != 0) {
        captureLastError("quorvane_ibkr_unsubscribe_options");
        return false;
    }
    return true;
}

// Keeps the failure text in lastError for the caller that gets false, and logs the same text.
void IbkrSession::captureLastError(const char* function) {
    lastError = brokerEngineFailureText(function);
    logFormatted(LogLevel::Warn, "IBKR FFI failure — {}", lastError.toStdString());
}

void IbkrSession::onUnknownEvent(const QString& topic, const QByteArray& payload) {
    static const QString prefix = QStringLiteral("ibkr.");
    if (!topic.startsWith(prefix))
        return;
    // A client made for a connect the trader gave up speaks on the same topics (events carry no
    // mark of their client) until it is closed: without a client of its own, this session does
    // not take them for its own.
    if (!ownsEvents())
        return;
    // "ibkr.market_depth" leaves "market_depth". Depth goes out as the parsed object, while an
    // option chain is handed on as the raw payload bytes, so its receiver parses it.
    const QString kind = topic.mid(prefix.size());
    const QJsonObject event = brokerEventObject(payload);
    if (kind == QLatin1String("error"))
        emit errorOccurred(brokerEventErrorText(event));
    else if (kind == QLatin1String("status"))
        emit statusChanged(event.value(QStringLiteral("status")).toString());
    else if (kind == QLatin1String("market_depth"))
        emit marketDepthReceived(event.value(QStringLiteral("symbol")).toString(), event);
    else if (kind == QLatin1String("option_chain"))
        emit optionChainReceived(event.value(QStringLiteral("underlying")).toString(), payload);
    else
        logFormatted(LogLevel::Warn, "Unrecognized ibkr event type: {}", topic.toStdString());
}

} // namespace quorvane
