#include "trading/sessions/TastytradeSession.h"

#include "core/Logging.h"
#include "engine_bridge/EventDispatcher.h"
#include "trading/sessions/BrokerEventIntake.h"

#include "quorvane_engine.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorvane {

TastytradeSession::TastytradeSession(QString login, QString password, QString baseUrl, EventDispatcher* dispatcher,
                                     QObject* parent)
    : QObject(parent), login_(std::move(login)), password_(std::move(password)), baseUrl_(std::move(baseUrl)),
      dispatcher_(dispatcher) {
    if (dispatcher_)
        connect(dispatcher_, &EventDispatcher::unknownEvent, this, &TastytradeSession::onUnknownEvent);
    else
        logFormatted(LogLevel::Warn,
                     "TastytradeSession constructed without an EventDispatcher — no chain or status signals will "
                     "be delivered.");
}

TastytradeSession::~TastytradeSession() {
    if (client_)
        quorvane_tastytrade_client_destroy(client_);
}

bool TastytradeSession::connectToBroker() {
    if (login_.trimmed().isEmpty() || password_.isEmpty()) {
        lastError = QStringLiteral("Login and password are required");
        return false;
    }
    if (client_)
        return true;
    QJsonObject request{{QStringLiteral("login"), login_.trimmed()}, {QStringLiteral("password"), password_}};
    if (!baseUrl_.trimmed().isEmpty())
        request.insert(QStringLiteral("base_url"), baseUrl_.trimmed());
    QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    QuorvaneTastytradeClient* client = nullptr;
    const QuorvaneResult rc = quorvane_tastytrade_client_new(text.constData(), &client);
    text.fill('\0'); // the request held the password
    if (rc != 0 || !client) {
        captureLastError("quorvane_tastytrade_client_new");
        return false;
    }
    client_ = client;
    emit statusChanged(QStringLiteral("connected"));
    return true;
}

bool TastytradeSession::isOnline() const { return client_ && quorvane_tastytrade_client_health(client_) == 2; }

bool TastytradeSession::subscribeOptionChain(const QString& symbol) {
    if (!client_) {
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
    if (quorvane_tastytrade_subscribe_options(client_, request.constData()) != 0) {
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
    if (!topic.startsWith(prefix))
        return;
    const QString kind = topic.mid(prefix.size());
    const QJsonObject event = brokerEventObject(payload);
    if (kind == QLatin1String("error"))
        emit errorOccurred(brokerEventErrorText(event));
    else if (kind == QLatin1String("status"))
        emit statusChanged(event.value(QStringLiteral("status")).toString());
    else if (kind == QLatin1String("option_chain"))
        emit optionChainReceived(event.value(QStringLiteral("underlying")).toString(), payload);
    else
        logFormatted(LogLevel::Warn, "Unrecognized tastytrade event type: {}", topic.toStdString());
}

} // namespace quorvane
