// The tastytrade session of the window: owns the engine's tastytrade handle, asks it for an
// option chain and turns the engine's "tastytrade." events into signals. The password stays
// in memory only, as the caller read it from the keychain, in a buffer wiped when it goes.
#pragma once

#include "data/crypto/CryptoSecret.h"
#include "trading/sessions/EngineClientSession.h"

#include <QByteArray>
#include <QString>

struct QuorvaneTastytradeClient;

namespace quorvane {

class EventDispatcher;

class TastytradeSession : public EngineClientSession {
    Q_OBJECT
public:
    TastytradeSession(QString login, QString password, QString baseUrl, EventDispatcher* dispatcher,
                      QObject* parent = nullptr);
    ~TastytradeSession() override;

    QString login() const { return login_; }
    // Whether this session signs in with this password at this address.
    bool madeFor(const QString& password, const QString& baseUrl) const {
        return password_.text() == password && baseUrl_ == baseUrl;
    }

    // Signs in on this thread, which it blocks until the service answered.
    bool connectToBroker();
    // The same off the GUI thread: connectFinished follows once, at the latest after
    // connectLimitMs(). False (with lastError) when nothing was started.
    bool startConnect();
    // The one limit on a sign-in (the engine's own).
    static int connectLimitMs();
    static void setConnectLimitForTesting(int ms);
    bool isOnline() const;
    bool subscribeOptionChain(const QString& symbol);

signals:
    void optionChainReceived(const QString& underlying, const QByteArray& payload);
    void statusChanged(const QString& status);
    void errorOccurred(const QString& message);

private slots:
    void onUnknownEvent(const QString& topic, const QByteArray& payload);

private:
    void captureLastError(const char* function);
    QByteArray signInRequest() const;
    QuorvaneTastytradeClient* client() const { return static_cast<QuorvaneTastytradeClient*>(handle_); }

    const QString login_;
    CryptoSecret password_; // wiped when the session goes
    const QString baseUrl_;
};

} // namespace quorvane
