// The Interactive Brokers session of the window: a thin owner of the engine's Client Portal
// handle. It hands depth and option-chain requests to the engine as JSON and turns the
// engine's "ibkr." events, re-posted to the GUI thread by the dispatcher, into signals. It
// never talks to the network itself and sends no orders.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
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

class IbkrSession : public QObject {
    Q_OBJECT
public:
    IbkrSession(IbkrSessionConfig config, EventDispatcher* dispatcher, QObject* parent = nullptr);
    ~IbkrSession() override;

    const IbkrSessionConfig& config() const { return config_; }
    QString accountId() const { return config_.accountId; }

    bool connectToBroker();
    void disconnectFromBroker();
    bool isOnline() const;
    qint8 clientHealth() const;
    bool subscribeDepth(const QString& symbol, qint64 conid, const QString& exchange);
    bool unsubscribeDepth();
    bool subscribeOptionChain(const QString& symbol);
    bool unsubscribeOptionChain();

    QString lastError;

signals:
    void marketDepthReceived(const QString& symbol, const QJsonObject& depth);
    void optionChainReceived(const QString& underlying, const QByteArray& payload);
    void statusChanged(const QString& status);
    void errorOccurred(const QString& message);

private slots:
    void onUnknownEvent(const QString& topic, const QByteArray& payload);

private:
    void captureLastError(const char* function);

    const IbkrSessionConfig config_;
    QPointer<EventDispatcher> dispatcher_;
    QuorvaneIbkrClient* client_ = nullptr;
};

} // namespace quorvane
