// The tastytrade session of the window: owns the engine's tastytrade handle, asks it for an
// option chain and turns the engine's "tastytrade." events into signals. The password stays
// in memory only, as the caller read it from the keychain.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

struct QuorvaneTastytradeClient;

namespace quorvane {

class EventDispatcher;

class TastytradeSession : public QObject {
    Q_OBJECT
public:
    TastytradeSession(QString login, QString password, QString baseUrl, EventDispatcher* dispatcher,
                      QObject* parent = nullptr);
    ~TastytradeSession() override;

    QString login() const { return login_; }

    bool connectToBroker();
    bool isOnline() const;
    bool subscribeOptionChain(const QString& symbol);

    QString lastError;

signals:
    void optionChainReceived(const QString& underlying, const QByteArray& payload);
    void statusChanged(const QString& status);
    void errorOccurred(const QString& message);

private slots:
    void onUnknownEvent(const QString& topic, const QByteArray& payload);

private:
    void captureLastError(const char* function);

    const QString login_;
    const QString password_;
    const QString baseUrl_;
    QPointer<EventDispatcher> dispatcher_;
    QuorvaneTastytradeClient* client_ = nullptr;
};

} // namespace quorvane
