// The Interactive Brokers session of the window: a thin owner of the engine's Client Portal
// handle. It hands depth and option-chain requests to the engine as JSON and turns the
// engine's "ibkr." events, re-posted to the GUI thread by the dispatcher, into signals. It
// never talks to the network itself and sends no orders.
#pragma once

#include "trading/sessions/EngineClientSession.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct QuorvaneIbkrClient;

namespace quorvane {

class EventDispatcher;

struct IbkrSessionConfig {
    QString gatewayUrl;
    QString accountId;
    QString exchange;

    // The gateway runs on this machine: host 127.0.0.1, localhost or ::1 (any case).
    bool isLoopbackGateway() const;
};

class IbkrSession : public EngineClientSession {
    Q_OBJECT
public:
    IbkrSession(IbkrSessionConfig config, EventDispatcher* dispatcher, QObject* parent = nullptr);
    ~IbkrSession() override;

    const IbkrSessionConfig& config() const { return config_; }
    QString accountId() const { return config_.accountId; }

    // Creates the engine client on this thread, which it blocks until the gateway answered.
    bool connectToBroker();
    // The same off the GUI thread, so a gateway that accepts and never answers cannot freeze
    // the terminal: connectFinished follows once, at the latest after connectLimitMs(). False
    // (with lastError) when nothing was started; true at once when a connect is under way.
    bool startConnect();
    // The one limit on a connect, keep-alive and stream open together (the engine's own).
    static int connectLimitMs();
    static void setConnectLimitForTesting(int ms);
    void disconnectFromBroker();
    bool isOnline() const;
    qint8 clientHealth() const;
    bool subscribeDepth(const QString& symbol, qint64 conid, const QString& exchange);
    bool unsubscribeDepth();
    bool subscribeOptionChain(const QString& symbol);
    bool unsubscribeOptionChain();

signals:
    void marketDepthReceived(const QString& symbol, const QJsonObject& depth);
    void optionChainReceived(const QString& underlying, const QByteArray& payload);
    void statusChanged(const QString& status);
    void errorOccurred(const QString& message);

private slots:
    void onUnknownEvent(const QString& topic, const QByteArray& payload);

private:
    void captureLastError(const char* function);
    QByteArray clientRequest() const;
    QuorvaneIbkrClient* client() const { return static_cast<QuorvaneIbkrClient*>(handle_); }

    const IbkrSessionConfig config_;
};

} // namespace quorvane
